// The leak report of Proxy's destructor, kept out of the pointers' own file: it is the one
// use they have for String, which is itself a SmartObject.
#include <iostream>

#include "Bulwark/SmartPointers.h"
#include "Bulwark/SmartString.h"

namespace tarnwick {

void ReportLeak(const SmartObject& object) {
    // The name first: a name that fails must not leave half a report on the line.
    const String typeName = object.GetTypeName();
    std::cerr << "ERROR: Memory leak detected! Object type: " << typeName.Std() << std::endl;
}

}  // namespace tarnwick
