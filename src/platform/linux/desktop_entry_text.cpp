/*
 * Turns text into and out of the escaped form of key-file string values, quotes one Exec argument,
 * and takes the program back out of an Exec line. Unescaping undoes each escape that escaping
 * writes.
 */
#include "desktop_entry_text.h"

using namespace Qt::StringLiterals;

namespace platform {

QString keyFileEscaped(const QString& text) {
    QString out;
    for (const QChar c : text) {
        switch (c.unicode()) {
            case u'\\':
                out += u"\\\\"_s;
                break;
            case u'\n':
                out += u"\\n"_s;
                break;
            case u'\t':
                out += u"\\t"_s;
                break;
            case u'\r':
                out += u"\\r"_s;
                break;
            default:
                out += c;
        }
    }
    // Only a leading blank is written as \s, so " a b" becomes "\sa b"; inner blanks stay as they
    // are.
    if (out.startsWith(u' ')) {
        out.replace(0, 1, u"\\s"_s);
    }
    return out;
}

QString keyFileUnescaped(const QString& text) {
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A backslash that is the last character is kept as it is; an unknown escape such as \q
        // yields just q.
        if (text[i] != u'\\' || i + 1 == text.size()) {
            out += text[i];
            continue;
        }
        const QChar next = text[++i];
        switch (next.unicode()) {
            case u's':
                out += u' ';
                break;
            case u'n':
                out += u'\n';
                break;
            case u't':
                out += u'\t';
                break;
            case u'r':
                out += u'\r';
                break;
            default:
                out += next;
        }
    }
    return out;
}

QString execArgument(const QString& argument) {
    QString out = u"\""_s;
    for (const QChar c : argument) {
        // Inside the double quotes these four take a backslash, while % is doubled instead; for
        // example 50%$ becomes "50%%\$".
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\') {
            out += u'\\';
        } else if (c == u'%') {
            out += u'%';
        }
        out += c;
    }
    return out + u'"';
}

QString execProgram(const QString& exec) {
    const QString line = exec.trimmed();
    QString program;
    // Unquoted, the program runs up to the first space; quoted, it runs up to the closing quote,
    // and each backslash is dropped while the character after it is kept.
    if (!line.startsWith(u'"')) {
        program = line.section(u' ', 0, 0);
    } else {
        for (qsizetype i = 1; i < line.size() && line[i] != u'"'; ++i) {
            if (line[i] == u'\\' && i + 1 < line.size()) {
                ++i;
            }
            program += line[i];
        }
    }
    // Undoes the doubling of % that execArgument writes.
    return program.replace(u"%%"_s, u"%"_s);
}

}  // namespace platform
