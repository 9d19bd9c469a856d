"""The background of no kind: its families, weighted, and the rule that keeps bare numbers out."""

import re

from kind_values.background_codes import (
    none_airport, none_base64, none_code, none_hex, none_identifier, none_isbn, none_label, none_masked,
    none_mixed_case, none_near_miss, none_plate, none_postcode, none_sku, none_token_list,
)
from kind_values.background_words import (
    none_duration, none_faker, none_fraction, none_grade, none_iso6709, none_list_names, none_measure,
    none_missing, none_money, none_month, none_number_word, none_numbered_title, none_ordinal, none_path,
    none_percent, none_phrase, none_place_feature, none_range, none_roman, none_score, none_script_word,
    none_size, none_title, none_word,
)
from kind_values.pools import pick

NUMBER = re.compile(r"[+-]?[\d,.]+")


def none_value(ctx):
    # A bare number belongs to the number kinds, whichever family spelled it.
    while True:
        value = pick(ctx.rng, NONE_FAMILIES)(ctx)
        if not NUMBER.fullmatch(value):
            return value


NONE_FAMILIES = [
    (12, none_code), (5, none_airport), (8, none_sku), (8, none_identifier), (9, none_word), (6, none_title),
    (5, none_path), (5, none_money), (3, none_percent), (3, none_iso6709), (2, none_fraction), (3, none_range),
    (2, none_roman), (3, none_hex), (3, none_base64), (2, none_size), (4, none_measure), (2, none_grade),
    (3, none_missing), (3, none_postcode), (2, none_plate), (2, none_duration), (1, none_ordinal), (6, none_faker),
    (3, none_list_names), (3, none_label), (2, none_month), (1, none_isbn), (1, none_masked), (1, none_script_word),
    (1, none_mixed_case), (1, none_number_word), (1, none_score), (4, none_place_feature), (2, none_numbered_title),
    (2, none_token_list), (8, none_near_miss), (8, none_phrase),
]
