// The key-value reader and the tag elements on any text and key: no crash in
// any mode; a mode ending in 1 is its one-digit twin cleaned up; a value made
// into a tag element reads back unchanged.

#include "fuzz_check.h"
#include "key_value.h"

namespace {

// Every mode of the table, a few outside it, and the edges of the type.
constexpr int kModes[] = {0,  1, 11, 2, 21, 3,  31, 4,  41, 5,   51,  6,
                          61, 7, 71, 8, 9,  10, 12, 81, -1, -11, 100, 2147483647};

QString withoutEnds(const QString& value) { return value.size() < 2 ? QString() : value.sliced(1, value.size() - 2); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QList<QByteArray> parts = fuzz::fields(data, size, 2);
    const QString key = QString::fromUtf8(parts[0]);
    const QString text = QString::fromUtf8(parts[1]);

    for (const int mode : kModes) {
        const QString value = Get_Param(text, key, mode);
        const bool known = mode == 0 || (mode >= 1 && mode <= 7) || (mode >= 11 && mode <= 71 && mode % 10 == 1);
        if (!known) {
            FUZZ_CHECK(value.isEmpty());
        }
    }
    FUZZ_CHECK(Get_Param(text, key, 71) == Trim_Controls(Get_Param(text, key, 7)));
    FUZZ_CHECK(Get_Param(text, key, 61) == Trim_Controls(Get_Param(text, key, 6)));
    FUZZ_CHECK(Get_Param(text, key, 51) == Trim_Controls(QString(Get_Param(text, key, 5)).remove(u'"')));
    FUZZ_CHECK(Get_Param(text, key, 21) == withoutEnds(Get_Param(text, key, 2)));
    FUZZ_CHECK(Get_Param(text, key, 7) == Get_Tag(text, key));

    // The value of a tag element may be anything but the element's own closing
    // text. (A tag name holding "<" could see its closing text made up of the
    // value's end and the real closing text; tag names are words.)
    const QString closing = QStringLiteral("</") + key + u'>';
    if (!text.contains(closing) && !key.contains(u'<')) {
        const QString element = Make_Tag(text, key);
        FUZZ_CHECK(Get_Tag(element, key) == text);
        FUZZ_CHECK(Get_Param(element, key, 7) == text);
        // An element among others reads the same.
        FUZZ_CHECK(Get_Tag(element + Make_Tag(key, key), key) == text);
    }
    return 0;
}
