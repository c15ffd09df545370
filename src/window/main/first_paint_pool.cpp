/*
 * Saves the global pool's thread limit, lowers it to one, and puts it back on destruction.
 */
#include "first_paint_pool.h"

#include <QThreadPool>

FirstPaintPool::FirstPaintPool() : m_savedMax(QThreadPool::globalInstance()->maxThreadCount()) {
    QThreadPool::globalInstance()->setMaxThreadCount(1);
}

FirstPaintPool::~FirstPaintPool() { QThreadPool::globalInstance()->setMaxThreadCount(m_savedMax); }
