#pragma once

#include <QString>
#include <stdexcept>

// Text that is no integer where one is required.
class EConvertError : public std::runtime_error {
public:
    explicit EConvertError(const QString& message) : std::runtime_error(message.toStdString()) {}
};

// A settings file that cannot be written; the message names the file.
class EIniWriteError : public std::runtime_error {
public:
    explicit EIniWriteError(const QString& message) : std::runtime_error(message.toStdString()) {}
};

// The settings store was asked for something it cannot do.
class EWinRestorer : public std::runtime_error {
public:
    explicit EWinRestorer(const QString& message) : std::runtime_error(message.toStdString()) {}
};

// The readable class name of an exception ("std::runtime_error", "EConvertError").
QString Exception_Class_Name(const std::exception& e);
// The exception's message as text.
QString Exception_Message(const std::exception& e);
