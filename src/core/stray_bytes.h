#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

// UTF-8 text that may hold stray bytes (bytes of no valid UTF-8 sequence, as
// one hand edit in another encoding leaves behind). Each stray byte is kept
// as one character U+DC80..U+DCFF (0xDC00 plus the byte), which the encoder
// turns back into that byte: the text's valid characters read as themselves
// and the stray bytes come back unchanged, never as other characters.

// The text of `bytes`; `sequences`, when given, counts the valid sequences of
// two or more bytes, `strays` the stray bytes.
QString decodeKeepingStrayBytes(QByteArrayView bytes, int* sequences = nullptr, int* strays = nullptr);
// UTF-8 of `text`, each kept stray byte written as that byte.
QByteArray encodeKeepingStrayBytes(QStringView text);
