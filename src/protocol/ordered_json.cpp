/*
 * Parses JSON text into TJsonValue trees by recursive descent and writes trees back as compact
 * text, keeping object members in document order. Parser keeps the text and one position, and each
 * parse method leaves the position just past what it read. Every error throws EJsonError naming a
 * 1-based character position. Numbers and literals keep their tokens as written, so toCompactText
 * reproduces them exactly. Strings are decoded on reading and escaped again by quoted.
 */
#include "ordered_json.h"

using namespace Qt::StringLiterals;

namespace {

// Answers of the players nest a few levels; anything far deeper is refused
// rather than allowed to exhaust the stack.
constexpr int kMaxDepth = 200;

class Parser {
public:
    explicit Parser(const QString& text) : m_text(text) {}

    // Reads one value, then allows only blanks up to the end: "1 2" reads 1, skips to position 2
    // and fails at character 3.
    TJsonValue document() {
        TJsonValue value = parseValue(0);
        skipBlanks();
        if (m_pos != m_text.size()) {
            fail(u"Unexpected text after the JSON value"_s);
        }
        return value;
    }

private:
    [[noreturn]] void fail(const QString& what) const {
        throw EJsonError(what + u" at character "_s + QString::number(m_pos + 1));
    }

    // Only space, tab, line feed and carriage return count as blanks; a form feed or a
    // non-breaking space stops the skip and then fails wherever a value or mark is expected.
    void skipBlanks() {
        while (m_pos < m_text.size()) {
            const QChar c = m_text[m_pos];
            if (c != u' ' && c != u'\t' && c != u'\n' && c != u'\r') {
                break;
            }
            ++m_pos;
        }
    }

    // Skips blanks first, so callers need not; the position moves past `c` only when `c` is there.
    bool consume(QChar c) {
        skipBlanks();
        if (m_pos < m_text.size() && m_text[m_pos] == c) {
            ++m_pos;
            return true;
        }
        return false;
    }

    void expect(QChar c) {
        if (!consume(c)) {
            fail(u"Expected '"_s + c + u'\'');
        }
    }

    // `depth` counts the arrays and objects around the value, the top value being 0, so a value
    // inside more than 200 of them is refused.
    TJsonValue parseValue(int depth) {
        if (depth > kMaxDepth) {
            fail(u"JSON nested too deeply"_s);
        }
        skipBlanks();
        if (m_pos >= m_text.size()) {
            fail(u"Unexpected end of JSON text"_s);
        }
        const QChar c = m_text[m_pos];
        if (c == u'{') {
            return parseObject(depth);
        }
        if (c == u'[') {
            return parseArray(depth);
        }
        if (c == u'"') {
            TJsonValue value;
            value.kind = TJsonValue::String;
            value.text = parseString();
            return value;
        }
        if (c == u'-' || (c >= u'0' && c <= u'9')) {
            return parseNumber();
        }
        // The literals match case-sensitively as a prefix: "trueish" reads true, and the leftover
        // "ish" then fails in the caller.
        for (const auto& [word, kind] :
             {std::pair{u"true"_s, TJsonValue::Bool}, std::pair{u"false"_s, TJsonValue::Bool},
              std::pair{u"null"_s, TJsonValue::Null}}) {
            if (QStringView(m_text).sliced(m_pos).startsWith(word)) {
                m_pos += word.size();
                TJsonValue value;
                value.kind = kind;
                value.text = word;
                return value;
            }
        }
        fail(u"Unexpected character"_s);
    }

    // Duplicate member names are all kept, in order. A trailing comma, as in {"a":1,}, fails at
    // the member name check.
    TJsonValue parseObject(int depth) {
        TJsonValue value;
        value.kind = TJsonValue::Object;
        expect(u'{');
        if (consume(u'}')) {
            return value;
        }
        do {
            skipBlanks();
            if (m_pos >= m_text.size() || m_text[m_pos] != u'"') {
                fail(u"Expected a member name"_s);
            }
            QString name = parseString();
            expect(u':');
            value.members.append({std::move(name), parseValue(depth + 1)});
        } while (consume(u','));
        expect(u'}');
        return value;
    }

    // A trailing comma, as in [1,], hands "]" to parseValue, which fails on it as an unexpected
    // character.
    TJsonValue parseArray(int depth) {
        TJsonValue value;
        value.kind = TJsonValue::Array;
        expect(u'[');
        if (consume(u']')) {
            return value;
        }
        do {
            value.items.append(parseValue(depth + 1));
        } while (consume(u','));
        expect(u']');
        return value;
    }

    // Reads exactly `count` characters as a hexadecimal number, for example "00e9" as 233.
    int hexDigits(int count) {
        if (m_pos + count > m_text.size()) {
            fail(u"Bad \\u escape"_s);
        }
        bool ok = false;
        const int code = m_text.mid(m_pos, count).toInt(&ok, 16);
        if (!ok) {
            fail(u"Bad \\u escape"_s);
        }
        m_pos += count;
        return code;
    }

    QString parseString() {
        ++m_pos;  // the opening quote
        QString result;
        while (true) {
            if (m_pos >= m_text.size()) {
                fail(u"Unterminated string"_s);
            }
            const QChar c = m_text[m_pos++];
            if (c == u'"') {
                return result;
            }
            // Raw characters below U+0020 must arrive escaped.
            if (c.unicode() < 0x20) {
                fail(u"Control character in string"_s);
            }
            if (c != u'\\') {
                result += c;
                continue;
            }
            if (m_pos >= m_text.size()) {
                fail(u"Unterminated string"_s);
            }
            switch (m_text[m_pos++].unicode()) {
                case '"':
                    result += u'"';
                    break;
                case '\\':
                    result += u'\\';
                    break;
                case '/':
                    result += u'/';
                    break;
                case 'b':
                    result += u'\b';
                    break;
                case 'f':
                    result += u'\f';
                    break;
                case 'n':
                    result += u'\n';
                    break;
                case 'r':
                    result += u'\r';
                    break;
                case 't':
                    result += u'\t';
                    break;
                case 'u':
                    result += QChar(char16_t(hexDigits(4)));
                    break;
                default:
                    fail(u"Bad escape in string"_s);
            }
        }
    }

    // Checks the number grammar without converting. A leading zero takes no further digits, so
    // "012" reads 0 and leaves "12" for the caller to fail on.
    TJsonValue parseNumber() {
        const qsizetype start = m_pos;
        const auto digits = [this]() {
            const qsizetype from = m_pos;
            while (m_pos < m_text.size() && m_text[m_pos] >= u'0' && m_text[m_pos] <= u'9') {
                ++m_pos;
            }
            return m_pos > from;
        };
        // The caller has already checked that this character is "-" or a digit.
        if (m_text[m_pos] == u'-') {
            ++m_pos;
        }
        if (m_pos < m_text.size() && m_text[m_pos] == u'0') {
            ++m_pos;
        } else if (!digits()) {
            fail(u"Bad number"_s);
        }
        if (m_pos < m_text.size() && m_text[m_pos] == u'.') {
            ++m_pos;
            if (!digits()) {
                fail(u"Bad number"_s);
            }
        }
        if (m_pos < m_text.size() && (m_text[m_pos] == u'e' || m_text[m_pos] == u'E')) {
            ++m_pos;
            if (m_pos < m_text.size() && (m_text[m_pos] == u'+' || m_text[m_pos] == u'-')) {
                ++m_pos;
            }
            if (!digits()) {
                fail(u"Bad number"_s);
            }
        }
        TJsonValue value;
        value.kind = TJsonValue::Number;
        // Keeping the token as text lets 1.0e5, or a number beyond the range of double, come back
        // unchanged.
        value.text = m_text.sliced(start, m_pos - start);
        return value;
    }

    // Only a reference is kept, so the text must outlive the parser.
    const QString& m_text;
    qsizetype m_pos = 0;
};

// A JSON string literal that reads back as `text`: quotes, backslashes and
// control characters escaped.
QString quoted(const QString& text) {
    // Escapes only what JSON requires. Characters from U+0020 up, including non-ASCII ones, are
    // copied as they are.
    QString result;
    result.reserve(text.size() + 2);
    result += u'"';
    for (const QChar c : text) {
        switch (c.unicode()) {
            case '"':
                result += u"\\\""_s;
                break;
            case '\\':
                result += u"\\\\"_s;
                break;
            case '\b':
                result += u"\\b"_s;
                break;
            case '\f':
                result += u"\\f"_s;
                break;
            case '\n':
                result += u"\\n"_s;
                break;
            case '\r':
                result += u"\\r"_s;
                break;
            case '\t':
                result += u"\\t"_s;
                break;
            default:
                if (c.unicode() < 0x20) {
                    result += u"\\u"_s + QString::number(c.unicode(), 16).rightJustified(4, u'0');
                } else {
                    result += c;
                }
        }
    }
    result += u'"';
    return result;
}

}  // namespace

QString TJsonValue::pairText(const QString& name, const TJsonValue& value) {
    return quoted(name) + u':' + value.toCompactText();
}

// Parsing this output gives back an equal tree, because members keep their order and tokens their
// spelling.
QString TJsonValue::toCompactText() const {
    switch (kind) {
        case String:
            return quoted(text);
        case Array: {
            QStringList parts;
            for (const TJsonValue& item : items) {
                parts << item.toCompactText();
            }
            return u'[' + parts.join(u',') + u']';
        }
        case Object: {
            QStringList parts;
            for (const auto& [name, value] : members) {
                parts << pairText(name, value);
            }
            return u'{' + parts.join(u',') + u'}';
        }
        // Null, Bool and Number all return their stored token.
        default:
            return text;
    }
}

// The Parser lives only for this call, so its reference to `text` stays valid.
TJsonValue Parse_Json(const QString& text) { return Parser(text).document(); }
