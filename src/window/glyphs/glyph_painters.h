#pragma once

#include "glyph_canvas.h"

// The six transport symbols. They are centred on the area's middle with the
// halves cut down (the pad's other symbols round them). Only the size of
// ARect counts: the symbol is drawn at the same canvas coordinates wherever
// the area starts.

// A triangle pointing right; a thicker outline while `playbackState` is "playing".
void Paint_Play(GlyphCanvas& ACanvas, const QRect& ARect, TscsCtrlState AState, const QString& playbackState);
// Two upright bars; thicker while `playbackState` is "paused".
void Paint_Pause(GlyphCanvas& ACanvas, const QRect& ARect, TscsCtrlState AState, const QString& playbackState);
void Paint_Stop(GlyphCanvas& ACanvas, const QRect& ARect, TscsCtrlState AState);
void Paint_Fwd(GlyphCanvas& ACanvas, const QRect& ARect, TscsCtrlState AState);
void Paint_Rew(GlyphCanvas& ACanvas, const QRect& ARect, TscsCtrlState AState);
void Paint_Slow(GlyphCanvas& ACanvas, const QRect& ARect, TscsCtrlState AState);
