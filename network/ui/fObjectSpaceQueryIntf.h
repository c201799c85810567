// SPDX-License-Identifier: MIT
// The query panel beside a map: a stack of condition boxes joined by OR and AND, evaluated over the item or
// respondent table to the IDs the map enables or selects.
#pragma once

#include "core/uResult.h"
#include "network/uObjectSpaceQuery.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QFrame;
class QRadioButton;
class QScrollArea;
class QVBoxLayout;
class TSubjects;
class TfrmFilterBox;
struct TObjectSpaceQueryIntfTestAccess;

/// \brief A borderless panel, 197 pixels wide. After every change of a box, a close, a join or the mode it
/// turns its boxes into a query, evaluates it and hands the query text and the ID lines to its receiver,
/// which asks Filtering() to learn whether the IDs are to be enabled or selected.
class TfrmObjectSpaceQueryIntf : public QWidget
{
    Q_OBJECT
public:
    /// The receiver: the query text and the IDs, each followed by CR LF.
    using TResultEvent = std::function<void(const QString& text, const QString& ids)>;

    explicit TfrmObjectSpaceQueryIntf(QWidget* parent = nullptr);
    ~TfrmObjectSpaceQueryIntf() override;

    /// Takes the table of the map just built: new columns, the receiver, then either the new column text for
    /// every box or, for a panel without boxes, a first box on the key variable with every value checked.
    /// Boxes on variables that left the table are closed after one "Variable name not found". Ends by
    /// evaluating and reporting. Fails (reporting nothing) when the columns cannot be built.
    TStatus Init(const TSubjects& subjects, TResultEvent onResult);
    /// Destroys every box, so that the next Init starts again from one box.
    void Clear();
    void FocusFirstBox();

    /// The boxes, top to bottom, that are not on their way out.
    const std::vector<TfrmFilterBox*>& Boxes() const { return m_boxes; }
    /// Evaluates the boxes and reports; a failure of the evaluation is shown to the user.
    void EvaluateAndReport();
    /// The conditions the boxes state, top to bottom.
    std::vector<TQueryCondition> Conditions() const;
    /// Every box as the user left it, top to bottom: its variable (also when no value is ticked), the values
    /// ticked and its join.
    std::vector<TQueryCondition> BoxStates() const;
    /// Replaces the boxes by boxes set as states says (an empty list leaves none, so that the next Init
    /// starts from one box), over the columns of the last Init, without evaluating or reporting.
    void RestoreBoxes(const std::vector<TQueryCondition>& states);
    /// True while the mode is Filtering (the IDs are enabled), false for Selection (they are selected).
    bool Filtering() const;

private:
    TfrmFilterBox* AddBox(bool showClose);
    void CloseBox(TfrmFilterBox* box);
    void JoinChanged(TfrmFilterBox* box, bool joined);
    void ModeClicked(QRadioButton* button);
    void ApplyCloseButtonRule();
    /// After new columns: says "Variable name not found" once when boxes name variables that left the table,
    /// and closes those boxes.
    void DropBoxesOnLostVariables();
    /// Takes the box out of the stack and has it destroyed once the event in progress has finished.
    void ReleaseBox(TfrmFilterBox* box);

    QFrame* Panel1 = nullptr;
    QFrame* pnlCriteriaType = nullptr;
    QScrollArea* sbFilterBoxHolder = nullptr;
    QWidget* m_holderContents = nullptr;
    QVBoxLayout* m_holderLayout = nullptr;

    std::vector<TfrmFilterBox*> m_boxes;
    std::optional<TDLColumnList> m_columns;
    QString m_columnText;
    TResultEvent OnResult;
    QRadioButton* m_currentMode = nullptr;
    QRadioButton* rbFiltering = nullptr;
    QRadioButton* rbSelection = nullptr;

    friend struct TObjectSpaceQueryIntfTestAccess;
};
