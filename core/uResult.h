// SPDX-License-Identifier: MIT
// A value or a user-ready error message: how readers, writers and analyses report expected failures.
#pragma once

#include <QString>

#include <optional>
#include <utility>

/// \brief Either a value of T or an error message (with an optional numeric code) fit to show a user.
template <typename T> class TResult
{
public:
    TResult(T value) : m_value(std::move(value)) {}
    static TResult Failure(QString message, int code = -1)
    {
        TResult result;
        result.m_error = std::move(message);
        result.m_code = code;
        return result;
    }

    bool ok() const { return m_value.has_value(); }
    explicit operator bool() const { return ok(); }
    const T& value() const { return *m_value; }
    T& value() { return *m_value; }
    const T* operator->() const { return &*m_value; }
    const QString& error() const { return m_error; }
    int code() const { return m_code; }

private:
    TResult() = default;
    std::optional<T> m_value;
    QString m_error;
    int m_code = 0;
};

/// \brief Success or an error message, for operations that produce no value.
class TStatus
{
public:
    TStatus() = default;
    static TStatus Failure(QString message, int code = -1) { return TStatus(std::move(message), code); }

    bool ok() const { return m_failed == false; }
    explicit operator bool() const { return ok(); }
    const QString& error() const { return m_error; }
    int code() const { return m_code; }

private:
    TStatus(QString message, int code) : m_failed(true), m_error(std::move(message)), m_code(code) {}
    bool m_failed = false;
    QString m_error;
    int m_code = 0;
};
