// Numbers are read and written in the C library's "C" form, whatever locale the host set: a
// host in a locale with decimal commas must get the same files and results. A scope switches
// the calling thread to the C locale and back.
#ifndef TARNWICK_BULWARK_CLOCALESCOPE_H
#define TARNWICK_BULWARK_CLOCALESCOPE_H

#include <locale.h>

namespace tarnwick {

class CLocaleScope {
  public:
    CLocaleScope() {
        static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
        if (cLocale != static_cast<locale_t>(0)) {
            m_previous = uselocale(cLocale);
        }
    }
    CLocaleScope(const CLocaleScope&) = delete;
    CLocaleScope& operator=(const CLocaleScope&) = delete;
    ~CLocaleScope() {
        if (m_previous != static_cast<locale_t>(0)) {
            uselocale(m_previous);
        }
    }

  private:
    locale_t m_previous = static_cast<locale_t>(0);
};

}  // namespace tarnwick

#endif
