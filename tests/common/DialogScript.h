// SPDX-License-Identifier: MIT
// Answers every dialog of a window test in order and checks its exact text; records launches.
#pragma once

#include "platform/uDialogs.h"

#include <QDialog>
#include <QString>

#include <gtest/gtest.h>

#include <cstddef>
#include <deque>
#include <functional>
#include <utility>
#include <vector>

/// \brief A script of the dialogs a test expects, in order. Installed for its lifetime: a dialog that is
/// not expected, or one with another text or kind, fails the test; expectations left over at the end fail
/// it too. Launches never start anything: they are recorded and answered with LaunchResult.
class TDialogScript
{
public:
    TDialogScript() : m_previous(TDialogs::SetHook([this](const TDialogRequest& r) { return Answer(r); }))
    {
        TDialogs::Install();
    }
    ~TDialogScript()
    {
        TDialogs::SetHook(m_previous);
        for (const Step& step : m_steps) {
            ADD_FAILURE() << "expected dialog never came: " << step.Description.toStdString();
        }
    }
    TDialogScript(const TDialogScript&) = delete;
    TDialogScript& operator=(const TDialogScript&) = delete;

    /// A message box with exactly this text and kind, answered with answer.
    TDialogScript& Message(const QString& text, TMsgDlgType type, int answer = mrOk)
    {
        return Add(QStringLiteral("message \"%1\"").arg(text), [=](const TDialogRequest& request) {
            EXPECT_EQ(int(request.Kind), int(TDialogKind::Message));
            EXPECT_EQ(request.Text.toStdString(), text.toStdString());
            EXPECT_EQ(int(request.MsgType), int(type)) << "kind of the box \"" << text.toStdString() << "\"";
            return TDialogAnswer{answer, QString(), 1};
        });
    }
    TDialogScript& OpenFile(const QString& chosen, int filterIndex = 1)
    {
        return FileStep(TDialogKind::OpenFile, QStringLiteral("open file"), chosen, filterIndex);
    }
    TDialogScript& SaveFile(const QString& chosen, int filterIndex = 1)
    {
        return FileStep(TDialogKind::SaveFile, QStringLiteral("save file"), chosen, filterIndex);
    }
    TDialogScript& Folder(const QString& chosen)
    {
        return FileStep(TDialogKind::Folder, QStringLiteral("folder"), chosen, 1);
    }
    TDialogScript& Input(const QString& typed, int answer = mrOk)
    {
        return Add(QStringLiteral("input"), [=](const TDialogRequest& request) {
            EXPECT_EQ(int(request.Kind), int(TDialogKind::Input));
            return TDialogAnswer{answer, typed, 1};
        });
    }
    /// A modal form with this caption; answer fills it in (through its setters) and returns its result.
    TDialogScript& Form(const QString& caption, std::function<int(QDialog&)> answer)
    {
        return Add(QStringLiteral("form \"%1\"").arg(caption), [=](const TDialogRequest& request) {
            EXPECT_EQ(int(request.Kind), int(TDialogKind::Form));
            EXPECT_EQ(request.Caption.toStdString(), caption.toStdString());
            if (request.Form == nullptr) {
                return TDialogAnswer{};
            }
            return TDialogAnswer{answer(*request.Form), QString(), 1};
        });
    }
    /// Any dialog of a kind, cancelled.
    TDialogScript& Cancel(TDialogKind kind)
    {
        return Add(QStringLiteral("cancelled dialog"), [=](const TDialogRequest& request) {
            EXPECT_EQ(int(request.Kind), int(kind));
            return TDialogAnswer{};
        });
    }

    /// Every dialog asked so far, launches excluded, in order.
    const std::vector<TDialogRequest>& Requests() const { return m_requests; }
    const std::vector<TDialogRequest>& Launches() const { return m_launches; }
    void SetLaunchResult(bool started) { m_launchResult = started; }
    /// From now on documents opened with a verdict to come get none until the test gives it
    /// (GiveVerdict), as from an opener that takes its time.
    void DeferVerdicts() { m_deferVerdicts = true; }
    /// Gives the verdict of the launch with that index (as counted by Launches) once.
    void GiveVerdict(std::size_t launch, bool shown)
    {
        ASSERT_LT(launch, m_launches.size());
        ASSERT_TRUE(m_launches[launch].Verdict) << "no verdict is awaited from that launch";
        const std::function<void(bool)> verdict = std::exchange(m_launches[launch].Verdict, nullptr);
        verdict(shown);
    }
    bool Done() const { return m_steps.empty(); }

private:
    struct Step
    {
        QString Description;
        std::function<TDialogAnswer(const TDialogRequest&)> Answer;
    };

    TDialogScript& Add(const QString& description, std::function<TDialogAnswer(const TDialogRequest&)> answer)
    {
        m_steps.push_back({description, std::move(answer)});
        return *this;
    }
    TDialogScript& FileStep(TDialogKind kind, const QString& description, const QString& chosen,
                            int filterIndex)
    {
        return Add(description, [=](const TDialogRequest& request) {
            EXPECT_EQ(int(request.Kind), int(kind)) << description.toStdString();
            return TDialogAnswer{chosen.isEmpty() ? int(mrCancel) : int(mrOk), chosen, filterIndex};
        });
    }
    TDialogAnswer Answer(const TDialogRequest& request)
    {
        if (request.Kind == TDialogKind::Launch) {
            m_launches.push_back(request);
            if (m_deferVerdicts && request.Verdict) {
                return TDialogAnswer{mrNone, QString(), 1};
            }
            m_launches.back().Verdict = nullptr; // given by the answer
            return TDialogAnswer{m_launchResult ? int(mrOk) : int(mrCancel), QString(), 1};
        }
        m_requests.push_back(request);
        if (m_steps.empty()) {
            ADD_FAILURE() << "unexpected dialog \"" << request.Caption.toStdString()
                          << "\": " << request.Text.toStdString();
            return TDialogAnswer{};
        }
        Step step = std::move(m_steps.front());
        m_steps.pop_front();
        SCOPED_TRACE(step.Description.toStdString());
        return step.Answer(request);
    }

    TDialogHook m_previous;
    std::deque<Step> m_steps;
    std::vector<TDialogRequest> m_requests;
    std::vector<TDialogRequest> m_launches;
    bool m_launchResult = true;
    bool m_deferVerdicts = false;
};
