#pragma once

#include <QByteArray>
#include <QString>

// The payload encoding of every request: backslashes become slashes; the
// blank, control characters, DEL, * < > # % " { } | \ ^ [ ] ` and everything
// beyond ASCII go as "%" + two upper-case hex digits per UTF-8 byte; then
// "&", "$", "+" and "'" become %26, %24, %2B and %27.
QString Url_Encode(const QString& text);

// Every "&amp;" becomes "&", left to right, without looking at the output again.
QString Amp_Decode(const QString& text);

// The request target that goes on the wire: the path as built, with only the
// characters that cannot stand in a request line percent-encoded (blank,
// controls, non-ASCII as UTF-8, and " < > \ ^ ` { | } # and a "%" that starts
// no escape), followed by Url_Encode of the payload.
QByteArray requestTarget(const QString& path, const QString& payload);

// An answer body as the handlers get it: UTF-8 (a leading byte-order mark is
// skipped), every line ended with CR LF, the last one included.
QString answerText(const QByteArray& body);
