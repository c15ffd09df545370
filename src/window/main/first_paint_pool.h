#pragma once

// Qt's raster engine splits a tall translucent fill among the threads of the
// global thread pool, which it starts on first use, one per core. While an
// object of this class lives the pool keeps to one thread, so that the first
// paint's few such fills (Fusion's push-button bevels, drawn into the style's
// own cached pictures) start one thread instead of one per core; the limit
// in force before comes back with its end.
class FirstPaintPool {
public:
    FirstPaintPool();
    ~FirstPaintPool();
    FirstPaintPool(const FirstPaintPool&) = delete;
    FirstPaintPool& operator=(const FirstPaintPool&) = delete;

private:
    int m_savedMax;
};
