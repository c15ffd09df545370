#pragma once

#include "glyph_canvas.h"

#include <QSize>
#include <QStringList>

#include <functional>

// The symbols of the pad's 24 drawn keys, one handler per key named after
// its button. Sizes come from the area's width W and height H only, rounded
// (half to even) or cut exactly where each symbol says; the area's own
// position is not added. Play, Pause and Mute read the live player state
// when they paint.
class TPadGlyphs {
public:
    using Handler = void (TPadGlyphs::*)(GlyphCanvas&, const QRect&, TscsCtrlState) const;

    // `leftButtonSize` gives the size of the Left key, from which the Left and
    // Right symbols take their place (both keys are the same size).
    explicit TPadGlyphs(std::function<QSize()> leftButtonSize);

    // The objectNames of the 24 keys, and the handler of one (null for others).
    static QStringList buttonNames();
    static Handler handlerFor(const QString& buttonName);

    void scB_PlayPaintContent(GlyphCanvas& ACanvas, const QRect& ARect, TscsCtrlState AState) const;
    void scB_PausePaintContent(GlyphCanvas& ACanvas, const QRect& ARect, TscsCtrlState AState) const;
    void scB_StopPaintContent(GlyphCanvas& ACanvas, const QRect& ARect, TscsCtrlState AState) const;
    void scB_FwdPaintContent(GlyphCanvas& ACanvas, const QRect& ARect, TscsCtrlState AState) const;
    void scB_RewPaintContent(GlyphCanvas& ACanvas, const QRect& ARect, TscsCtrlState AState) const;
    void scB_SlowPaintContent(GlyphCanvas& ACanvas, const QRect& ARect, TscsCtrlState AState) const;
    void scB_UpPaintContent(GlyphCanvas& ACanvas, const QRect& ARect, TscsCtrlState AState) const;
    void scB_DownPaintContent(GlyphCanvas& ACanvas, const QRect& ARect, TscsCtrlState AState) const;
    void scB_LeftPaintContent(GlyphCanvas& ACanvas, const QRect& ARect, TscsCtrlState AState) const;
    void scB_RightPaintContent(GlyphCanvas& ACanvas, const QRect& ARect, TscsCtrlState AState) const;
    void scB_PrevPaintContent(GlyphCanvas& ACanvas, const QRect& ARect, TscsCtrlState AState) const;
    void scB_NextPaintContent(GlyphCanvas& ACanvas, const QRect& ARect, TscsCtrlState AState) const;
    void scB_m_10PaintContent(GlyphCanvas& ACanvas, const QRect& ARect, TscsCtrlState AState) const;
    void scB_p_10PaintContent(GlyphCanvas& ACanvas, const QRect& ARect, TscsCtrlState AState) const;
    void scB_EjectPaintContent(GlyphCanvas& ACanvas, const QRect& ARect, TscsCtrlState AState) const;
    void scB_HomePaintContent(GlyphCanvas& ACanvas, const QRect& ARect, TscsCtrlState AState) const;
    void scB_InfoPaintContent(GlyphCanvas& ACanvas, const QRect& ARect, TscsCtrlState AState) const;
    void scB_MutePaintContent(GlyphCanvas& ACanvas, const QRect& ARect, TscsCtrlState AState) const;
    void scB_ModePaintContent(GlyphCanvas& ACanvas, const QRect& ARect, TscsCtrlState AState) const;
    void scB_PopMenuPaintContent(GlyphCanvas& ACanvas, const QRect& ARect, TscsCtrlState AState) const;
    void scB_PowerPaintContent(GlyphCanvas& ACanvas, const QRect& ARect, TscsCtrlState AState) const;
    void scB_RecordPaintContent(GlyphCanvas& ACanvas, const QRect& ARect, TscsCtrlState AState) const;
    void scB_ReturnPaintContent(GlyphCanvas& ACanvas, const QRect& ARect, TscsCtrlState AState) const;
    void scB_SetupPaintContent(GlyphCanvas& ACanvas, const QRect& ARect, TscsCtrlState AState) const;

private:
    std::function<QSize()> m_leftButtonSize;
};
