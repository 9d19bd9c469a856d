/*
 * Creates items of value and confidence in a table, and ranks such a table by emptying it and
 * adding the same items again from the greatest confidence down.
 */
#include "network/DubiousData.h"

namespace tarnwick {

String DubiousData::GetTypeName() const {
    return "DubiousData";
}

void AddDubiousData(DubiousDataLists& table, const String& value, double confidence) {
    Ptr<DubiousData> item = CheckedNew(new (std::nothrow) DubiousData(value, confidence));
    try {
        table.Add(value, item);
    } catch (...) {
        item.DeleteObject();
        throw;
    }
}

void SortDescending(Ptr<DubiousDataLists> table) {
    Vector<Ptr<DubiousData>> items;
    Ptr<Vector<String>> keys = table->GetKeys();
    for (std::int32_t i = 0; i < keys->Size(); ++i) {
        const String& key = keys->At(i);
        Ptr<DubiousData> item = table->Get(key);
        // Tested before the table is emptied, so a mismatch leaves it as it was; the refill files
        // items by value, and a differing key would be lost.
        if (key != item->Value()) {
            TRAP("In DubiousDataLists, every key must be identical to item's value.\n", "Key:   >",
                 key, "<\n", "Value: >", item->Value(), "<");
        }
        items.Add(item);
    }
    table->RemoveAll();
    try {
        while (items.Size() > 0) {
            std::int32_t best = 0;
            for (std::int32_t j = 1; j < items.Size(); ++j) {
                // The strict comparison keeps the earlier of two equals: confidences 0.2, 0.9, 0.9
                // return as second, third, first.
                if (items.At(j)->GetConfidence() > items.At(best)->GetConfidence()) {
                    best = j;
                }
            }
            table->Add(items.At(best)->Value(), items.At(best));
            items.RemoveAt(best);
        }
    } catch (...) {
        // Items not yet back in the table have no owner left.
        items.DeleteAll();
        throw;
    }
}

}  // namespace tarnwick
