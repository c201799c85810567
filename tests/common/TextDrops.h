// SPDX-License-Identifier: MIT
// A drop of text from another program on a text editor, as the end of a drag brings it.
#pragma once

#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPoint>
#include <QString>

/// Drops text at a point of the editor's viewport: the drag enters, moves there and drops (a copy).
inline void DropText(QPlainTextEdit* editor, QPoint point, const QString& text)
{
    QMimeData data;
    data.setText(text);
    QDragEnterEvent enter(point, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(editor->viewport(), &enter);
    QDragMoveEvent move(point, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(editor->viewport(), &move);
    QDropEvent drop(point, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(editor->viewport(), &drop);
}
