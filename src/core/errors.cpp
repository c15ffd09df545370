/*
 * Turns an exception into text: the demangled name of its dynamic type, and its message, both read
 * as UTF-8.
 */
#include "errors.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

QString Exception_Class_Name(const std::exception& e) {
    const char* mangled = typeid(e).name();
    int status = 0;
    std::unique_ptr<char, decltype(&std::free)> demangled(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                          &std::free);
    // If demangling fails, the raw typeid name is used instead.
    return QString::fromUtf8(status == 0 && demangled ? demangled.get() : mangled);
}

QString Exception_Message(const std::exception& e) { return QString::fromUtf8(e.what()); }
