// DubiousData: a named confidence, the item in which analysis results and DP/CP figures are
// listed and ranked.
#ifndef TARNWICK_NETWORK_DUBIOUSDATA_H
#define TARNWICK_NETWORK_DUBIOUSDATA_H

#include "Bulwark/HashTable.h"
#include "Bulwark/SmartString.h"

namespace tarnwick {

class DubiousData : public SmartObject {
  public:
    DubiousData() = default;
    DubiousData(const String& value, double confidence)
        : m_value(value), m_confidence(confidence) {}
    String GetTypeName() const override;

    String GetValue() const { return m_value; }
    const String& Value() const { return m_value; }
    void SetValue(const String& value) { m_value = value; }
    double GetConfidence() const { return m_confidence; }
    void SetConfidence(double confidence) { m_confidence = confidence; }

  private:
    String m_value;
    double m_confidence = 0.0;
};

// Items keyed by their own values; the table that creates the items owns them.
using DubiousDataLists = HashTable<Ptr<DubiousData>>;

// Creates an item and adds it under its value; an item the table cannot take is freed, since
// the table owns only what it holds.
void AddDubiousData(DubiousDataLists& table, const String& value, double confidence);

// Re-orders the table's keys from the greatest confidence to the smallest; equal
// confidences keep their order.
void SortDescending(Ptr<DubiousDataLists> table);

}  // namespace tarnwick

#endif
