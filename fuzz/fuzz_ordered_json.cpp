// The order-keeping JSON reader on any bytes: no crash, nesting bounded, and
// every document Qt's own parser accepts is accepted with the same values.
// Its compact text is JSON again and reads back to the same value.

#include "fuzz_check.h"
#include "ordered_json.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

namespace {

// The reader refuses documents nested deeper than this (players' answers nest
// a few levels); Qt's parser goes further, so deeper documents are left out
// of the comparison.
constexpr int kOurDepth = 200;

// Qt's parser is more lenient than JSON inside strings: it takes a backslash
// before any character as that character, and control characters raw. The
// reader holds to JSON and refuses both, so such documents are left out.
bool stringsOutsideJson(const QByteArray& bytes) {
    bool inString = false;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (!inString) {
            inString = c == '"';
        } else if (c == '"') {
            inString = false;
        } else if (uchar(c) < 0x20) {
            return true;
        } else if (c == '\\') {
            if (i + 1 < bytes.size() && !QByteArrayView("\"\\/bfnrtu").contains(bytes[i + 1])) {
                return true;
            }
            ++i;
        }
    }
    return false;
}

// Qt also takes numbers JSON does not have (".1", "01", "1."): a run of
// number characters outside strings that is no JSON number leaves the
// document out.
bool numbersOutsideJson(const QByteArray& bytes) {
    static const QRegularExpression number(QStringLiteral("^-?(0|[1-9][0-9]*)(\\.[0-9]+)?([eE][+-]?[0-9]+)?$"));
    bool inString = false;
    QByteArray run;
    for (qsizetype i = 0; i <= bytes.size(); ++i) {
        const char c = i < bytes.size() ? bytes[i] : ' ';
        if (inString) {
            if (c == '\\') {
                ++i;
            } else if (c == '"') {
                inString = false;
            }
            continue;
        }
        if ((c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E') {
            run += c;
            continue;
        }
        // "true" and "false" hold an "e"; only runs that start like a number count.
        if (!run.isEmpty() && (run[0] != 'e' && run[0] != 'E') && !number.match(QString::fromLatin1(run)).hasMatch()) {
            return true;
        }
        run.clear();
        inString = c == '"';
    }
    return false;
}

int depthOf(const QByteArray& bytes) {
    int depth = 0;
    int deepest = 0;
    bool inString = false;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (inString) {
            if (c == '\\') {
                ++i;
            } else if (c == '"') {
                inString = false;
            }
        } else if (c == '"') {
            inString = true;
        } else if (c == '{' || c == '[') {
            deepest = std::max(deepest, ++depth);
        } else if (c == '}' || c == ']') {
            --depth;
        }
    }
    return deepest;
}

// The same value as Qt holds it; a number is compared as the double it names.
QJsonValue toQt(const TJsonValue& value) {
    switch (value.kind) {
        case TJsonValue::Null:
            return QJsonValue(QJsonValue::Null);
        case TJsonValue::Bool:
            return QJsonValue(value.text == QStringLiteral("true"));
        case TJsonValue::Number:
            return QJsonValue(value.text.toDouble());
        case TJsonValue::String:
            return QJsonValue(value.text);
        case TJsonValue::Array: {
            QJsonArray array;
            for (const TJsonValue& item : value.items) {
                array.append(toQt(item));
            }
            return array;
        }
        case TJsonValue::Object: {
            QJsonObject object;
            for (const auto& [name, member] : value.members) {
                object.insert(name, toQt(member));  // a repeated name: the last one holds, as in Qt
            }
            return object;
        }
    }
    return {};
}

bool sameValue(const QJsonValue& a, const QJsonValue& b) {
    if (a.isDouble() && b.isDouble()) {
        return a.toDouble() == b.toDouble();
    }
    if (a.type() != b.type()) {
        return false;
    }
    if (a.isArray()) {
        const QJsonArray x = a.toArray();
        const QJsonArray y = b.toArray();
        if (x.size() != y.size()) {
            return false;
        }
        for (qsizetype i = 0; i < x.size(); ++i) {
            if (!sameValue(x[i], y[i])) {
                return false;
            }
        }
        return true;
    }
    if (a.isObject()) {
        const QJsonObject x = a.toObject();
        const QJsonObject y = b.toObject();
        if (x.keys() != y.keys()) {
            return false;
        }
        for (auto it = x.begin(); it != x.end(); ++it) {
            if (!sameValue(it.value(), y.value(it.key()))) {
                return false;
            }
        }
        return true;
    }
    return a == b;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes = fuzz::bytesOf(data, size);
    bool accepted = true;
    TJsonValue ours;
    try {
        ours = Parse_Json(QString::fromUtf8(bytes));
    } catch (const EJsonError&) {
        accepted = false;
    }

    if (accepted) {
        // What the reader writes back is read again as the same value.
        const QString compact = ours.toCompactText();
        TJsonValue again;
        try {
            again = Parse_Json(compact);
        } catch (const EJsonError&) {
            FUZZ_CHECK(!"the compact text of a parsed value is JSON");
        }
        FUZZ_CHECK(again.toCompactText() == compact);
    }

    QJsonParseError error;
    const QJsonDocument theirs = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || depthOf(bytes) > kOurDepth || stringsOutsideJson(bytes) ||
        numbersOutsideJson(bytes)) {
        return 0;
    }
    FUZZ_CHECK(accepted);
    const QJsonValue expected = theirs.isObject() ? QJsonValue(theirs.object()) : QJsonValue(theirs.array());
    FUZZ_CHECK(sameValue(toQt(ours), expected));
    return 0;
}
