// SPDX-License-Identifier: MIT
// A small map for the window tests: a control with four labelled nodes at known places, a recorder of its
// events in the order they fire, and mouse gestures sent as the window system sends them.
#pragma once

#include "core/uCommonObjects.h"
#include "network/ui/DGraphDisplay.h"
#include "network/ui/uMapDrawers.h"
#include "network/ui/uMapPainter.h"

#include "common/TestSupport.h"

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <gtest/gtest.h>

#include <memory>

/// Subjects from a header and data rows, as a data section gives them.
inline std::unique_ptr<TSubjects> MakeMapSubjects(const QString& header, const QStringList& rows)
{
    // The kinds are assigned once, after the header and every row have been added.
    auto subjects = std::make_unique<TSubjects>();
    subjects->AddDataHeader(header);
    for (const QString& row : rows) {
        subjects->AddDataRow(row);
    }
    subjects->AssignVariableKinds();
    return subjects;
}

/// Paints the scene into a white image of the size and returns it.
inline QImage RenderScene(const TMapScene& scene, QSize size = QSize(400, 300))
{
    // The image is filled white before painting because a newly made RGB32 image holds undefined
    // pixels, so anything the scene leaves unpainted reads back as white.
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    PaintMap(painter, scene);
    // The painter is ended before the image is returned, so painting is complete when the image is
    // copied out.
    painter.end();
    return image;
}

/// The pixel's colour in $00BBGGRR order.
inline TColor PixelAt(const QImage& image, int x, int y)
{
    // QImage::pixel returns 0xAARRGGBB, and QColorToColor reorders it. A pure red pixel becomes
    // 0x0000FF in the $00BBGGRR order, which matches the red that the colour dialog tests use.
    return QColorToColor(QColor(image.pixel(x, y)));
}

// Each test gets a fresh model, a 400 by 300 display drawn with the Korvanta drawers, and an empty
// event log that starts recording as soon as the display exists.
class MapFixture : public ::testing::Test
{
public:
    void SetUp() override
    {
        events.clear();
        model = std::make_shared<TCustomGraphModel>();
        // Node index 0 to 3 is A, B, C, D, which lie on the corners of a 140-pixel square: A
        // (60,60), B (200,60), C (60,200), D (200,200). Node(index) relies on this order.
        const QPoint places[] = {{60, 60}, {200, 60}, {60, 200}, {200, 200}};
        const char* ids[] = {"A", "B", "C", "D"};
        for (int node = 0; node < 4; ++node) {
            // Each node receives the text "Label" plus its letter and the bare letter, so A gets
            // "LabelA" and "A".
            model->AddNode(TCustomGraphNode::CreateDefault(QStringLiteral("Label%1").arg(ids[node]),
                                                           QString::fromLatin1(ids[node]), places[node]));
        }
        // The display has no parent and shares the model with the fixture. The fixture's
        // unique_ptr owns it, and a size of 400 by 300 keeps all four nodes inside it.
        display = std::make_unique<TDGraphDisplay>(nullptr, model, std::make_shared<TKorvantaNodeDrawer>(),
                                                   std::make_shared<TKorvantaClusterDrawer>());
        display->resize(400, 300);
        // Recording starts only once the display exists, because every connection is made to that
        // object.
        Record();
    }

    void Record()
    {
        TDGraphDisplay* d = display.get();
        // Each connection uses the display as its context, so the connection ends when the display
        // does. The slot takes no arguments, so for these signals only the name is logged and any
        // signal arguments are dropped.
        const auto on = [this, d](auto signal, const char* name) {
            QObject::connect(d, signal, d, [this, name] { events << QString::fromLatin1(name); });
        };
        on(&TDGraphDisplay::OnChanging, "Changing");
        on(&TDGraphDisplay::OnUnselectAll, "UnselectAll");
        on(&TDGraphDisplay::OnDisablingNodes, "DisablingNodes");
        on(&TDGraphDisplay::OnDisableNodes, "DisableNodes");
        on(&TDGraphDisplay::OnDeleteNodes, "DeleteNodes");
        on(&TDGraphDisplay::OnResetDisplay, "ResetDisplay");
        on(&TDGraphDisplay::OnColorRequest, "ColorRequest");
        on(&TDGraphDisplay::OnJustDisableRequest, "JustDisableRequest");
        on(&TDGraphDisplay::OnUndoRequest, "UndoRequest");
        // Signals that carry arguments log them too. For example, ManualAction("B", true) is
        // stored as "ManualAction(B,1)".
        QObject::connect(d, &TDGraphDisplay::OnDeleteNode, d,
                         [this](const QString& id) { events << QStringLiteral("DeleteNode(%1)").arg(id); });
        QObject::connect(d, &TDGraphDisplay::OnManualAction, d, [this](const QString& id, bool state) {
            events << QStringLiteral("ManualAction(%1,%2)").arg(id).arg(state ? 1 : 0);
        });
    }

    // The index follows insertion order, so Node(0) is A and Node(3) is D.
    IGraphNode& Node(int index) { return *model->GetNode(index); }

    void Mouse(QEvent::Type type, QPoint at, Qt::MouseButton button = Qt::LeftButton,
               Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // A release reports no held buttons, and any other event reports the given button as held.
        // Move always passes the left button, so every move looks like a left drag.
        const Qt::MouseButtons held =
            type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
        // A move event carries NoButton as its own button, as the window system reports it. The
        // global point comes from the display's mapToGlobal.
        QMouseEvent event(type, QPointF(at), QPointF(display->mapToGlobal(at)),
                          type == QEvent::MouseMove ? Qt::NoButton : button, held, modifiers);
        // sendEvent delivers the event synchronously, so the display's handlers and the recorded
        // signals have all run by the time Mouse returns.
        QApplication::sendEvent(display.get(), &event);
    }
    void Press(QPoint at, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
               Qt::MouseButton button = Qt::LeftButton)
    {
        Mouse(QEvent::MouseButtonPress, at, button, modifiers);
    }
    void Move(QPoint at) { Mouse(QEvent::MouseMove, at); }
    void Release(QPoint at, Qt::MouseButton button = Qt::LeftButton)
    {
        Mouse(QEvent::MouseButtonRelease, at, button);
    }
    // Modifiers go only on the press, and the release happens at the same point with the left
    // button.
    void Click(QPoint at, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        Press(at, modifiers);
        Release(at);
    }
    void Key(int key)
    {
        // Only a key press is sent; no release follows.
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(display.get(), &event);
    }

    std::shared_ptr<TCustomGraphModel> model;
    std::unique_ptr<TDGraphDisplay> display;
    QStringList events;
};
