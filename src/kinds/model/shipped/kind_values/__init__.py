"""The kinds model's generator by family of kinds: make_values.py beside this folder runs it.

sources     reads Debian's list packages into the shipped lists
pools       what the values are drawn from, and the seeded draws
codes       the code and list kinds
network     domain names, addresses, URLs and phone numbers
formats     dates, times, numbers and the other format kinds
names       cities, person names and text
background  the values of no kind (its families in background_codes and background_words)
writer      draws every kind's values and writes the output folder
"""
