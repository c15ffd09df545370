#pragma once

#include <QStringView>
#include <QtGlobal>

#include <span>

// The named styles the program offers beside "Windows" (the platform's own
// look): whether each is dark, and the colours of its surfaces and text and
// its accent as 0xRRGGBB. The window builds its palettes from these; the
// light and dark pictures follow `dark`.
struct TStyleRow {
    QStringView name;
    bool dark;
    quint32 window;
    quint32 base;
    quint32 button;
    quint32 text;
    quint32 accent;
};

std::span<const TStyleRow> Style_Rows();

// The row named `name` exactly, or null.
const TStyleRow* Find_Style(QStringView name);
