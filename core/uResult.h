// SPDX-License-Identifier: MIT
// A value or a user-ready error message: how readers, writers and analyses report expected failures.
#pragma once

#include <QString>

#include <optional>
#include <utility>

/// \brief Either a value of T or an error message (with an optional numeric code) fit to show a user.
template <typename T> class [[nodiscard]] TResult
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
///
/// A failure carries the message fit to show a user, the numeric code that stored logs and messages know,
/// and the detail the message names (usually an ID from the data; empty when it names none). A success has
/// code 0 and neither message nor detail.
class [[nodiscard]] TStatus
{
public:
    TStatus() = default;
    static TStatus Failure(QString message, int code = -1, QString detail = QString())
    {
        return TStatus(std::move(message), code, std::move(detail));
    }

    bool ok() const { return m_failed == false; }
    explicit operator bool() const { return ok(); }
    const QString& error() const { return m_error; }
    int code() const { return m_code; }
    const QString& detail() const { return m_detail; }

private:
    TStatus(QString message, int code, QString detail)
        : m_failed(true), m_error(std::move(message)), m_code(code), m_detail(std::move(detail))
    {
    }
    bool m_failed = false;
    QString m_error;
    int m_code = 0;
    QString m_detail;
};

/// What became of a write that may be turned down before anything is written.
enum class TWriteOutcome
{
    Written,  ///< the files were written
    Declined, ///< nothing was written, and the user has been told what there is to tell (or asked and said
              ///< no)
    Failed,   ///< nothing was written; the status says why
};

/// \brief A write's outcome with the status that says why it failed (a success unless the outcome is Failed).
class [[nodiscard]] TWriteResult
{
public:
    static TWriteResult Written() { return TWriteResult(TWriteOutcome::Written, TStatus()); }
    static TWriteResult Declined() { return TWriteResult(TWriteOutcome::Declined, TStatus()); }
    static TWriteResult Failed(TStatus status)
    {
        return TWriteResult(TWriteOutcome::Failed, std::move(status));
    }
    static TWriteResult Failed(QString message) { return Failed(TStatus::Failure(std::move(message))); }

    TWriteOutcome outcome() const { return m_outcome; }
    bool ok() const { return m_outcome != TWriteOutcome::Failed; }
    const TStatus& status() const { return m_status; }
    const QString& error() const { return m_status.error(); }

private:
    TWriteResult(TWriteOutcome outcome, TStatus status) : m_outcome(outcome), m_status(std::move(status)) {}
    TWriteOutcome m_outcome;
    TStatus m_status;
};
