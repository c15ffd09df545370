#pragma once

#include "termination.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <atomic>
#include <optional>
#include <stdexcept>

// A playlist that could not be written; the message says why.
class EPlayListError : public std::runtime_error {
public:
    explicit EPlayListError(const QString& message) : std::runtime_error(message.toStdString()) {}
};

// The writing was called off (the program is closing); nothing was replaced.
class EPlayListCancelled : public std::exception {
public:
    const char* what() const noexcept override { return "cancelled"; }
};

// The new contents of a playlist on their way to its place: a temporary
// file ".NAME.<hex>.tmp" beside the target that takes the target's name when
// committed, so that the previous playlist stays whole until then. Dropped
// without commit (a failure, a call-off), the temporary file is removed.
//
// The temporary file stays locked (flock) while it is written. Before the
// writing starts, temporary files of the same playlist that nobody holds
// locked (left behind by a writer that was killed) are removed. While the
// object lives, a request to end the process on the window-less road
// removes the temporary file first (platform::TemporaryFileMark).
class TPlayListFile {
public:
    // Creates the temporary file beside `target` (full path, bytes). Throws
    // EPlayListError when it cannot be created. `cancelled`, when given and
    // set, calls off every later step.
    TPlayListFile(const QByteArray& target, const std::atomic<bool>* cancelled);
    ~TPlayListFile();
    TPlayListFile(const TPlayListFile&) = delete;
    TPlayListFile& operator=(const TPlayListFile&) = delete;

    // Appends `bytes`, in parts, looking for a call-off between them.
    void write(QByteArrayView bytes);
    // Closes the temporary file and gives it the target's name.
    void commit();

    const QByteArray& temporaryPath() const { return m_temporary; }

private:
    void checkCancelled() const;

    QByteArray m_target;
    QByteArray m_temporary;
    const std::atomic<bool>* m_cancelled = nullptr;
    std::optional<platform::TemporaryFileMark> m_mark;
    int m_fd = -1;
    bool m_committed = false;
};

// Whether `name` is the name of a temporary file of the playlist `fileName`.
bool isPlayListTemporaryName(QByteArrayView name, QByteArrayView fileName);
