#pragma once

#include <QByteArray>
#include <QString>

// File names on Linux are bytes. A name that is not valid UTF-8 must still
// reach the playlist and the request line exactly as it is on disk, so each
// byte that is no part of valid UTF-8 is carried as the lone surrogate
// U+DC00 + byte, and turned back into that byte on the way out.

// The name's bytes as text; valid UTF-8 decodes as usual.
QString decodeFileName(const QByteArray& bytes);
// The bytes of `text`: UTF-8, with each carried byte restored.
QByteArray encodeFileName(const QString& text);
