// SPDX-License-Identifier: MIT
// A printer queue that takes a job and fails at its end, as a queue that goes away mid-job does.
#pragma once

#include <QPageLayout>
#include <QPageSize>
#include <QPaintEngine>
#include <QPrintEngine>
#include <QPrinter>
#include <QVariant>

#include <climits>

/// \brief The print and paint engine of a printer queue that begins every job and fails it at its end: the
/// painter's end reports the failure and the printer's state is then Error. A QPrinter given it
/// (UseRefusingEngine) prints nowhere, so a test can see whether a failed job is reported as printed. An A4
/// page at 72 dots per inch; everything drawn is dropped.
class TRefusingPrintEngine : public QPaintEngine, public QPrintEngine
{
public:
    TRefusingPrintEngine()
        : m_layout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(36, 36, 36, 36),
                   QPageLayout::Point)
    {
    }

    // QPaintEngine
    bool begin(QPaintDevice*) override
    {
        m_state = QPrinter::Active;
        ++Begun;
        return true;
    }
    bool end() override
    {
        m_state = QPrinter::Error;
        return false;
    }
    void updateState(const QPaintEngineState&) override {}
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    void drawImage(const QRectF&, const QImage&, const QRectF&, Qt::ImageConversionFlags) override {}
    void drawPath(const QPainterPath&) override {}
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
    void drawTextItem(const QPointF&, const QTextItem&) override {}
    Type type() const override { return QPaintEngine::User; }

    // QPrintEngine
    void setProperty(PrintEnginePropertyKey key, const QVariant& value) override
    {
        if (key == PPK_DocumentName) {
            m_docName = value.toString();
        } else if (key == PPK_QPageLayout && value.value<QPageLayout>().isValid()) {
            m_layout = value.value<QPageLayout>();
        } else if (key == PPK_Orientation) {
            m_layout.setOrientation(QPageLayout::Orientation(value.toInt()));
        }
    }
    QVariant property(PrintEnginePropertyKey key) const override
    {
        switch (key) {
        case PPK_DocumentName:
            return m_docName;
        case PPK_PrinterName:
            return QStringLiteral("Refusing queue");
        case PPK_Resolution:
            return 72;
        case PPK_Orientation:
            return int(m_layout.orientation());
        case PPK_QPageLayout:
            return QVariant::fromValue(m_layout);
        case PPK_QPageSize:
            return QVariant::fromValue(m_layout.pageSize());
        case PPK_PageRect:
            return m_layout.paintRectPixels(72);
        case PPK_PaperRect:
            return m_layout.fullRectPixels(72);
        case PPK_CopyCount:
        case PPK_NumberOfCopies:
            return 1;
        default:
            return QVariant();
        }
    }
    bool newPage() override { return m_state == QPrinter::Active; }
    bool abort() override
    {
        m_state = QPrinter::Aborted;
        return true;
    }
    int metric(QPaintDevice::PaintDeviceMetric metric) const override
    {
        const QRect page = m_layout.paintRectPixels(72);
        switch (metric) {
        case QPaintDevice::PdmWidth:
            return page.width();
        case QPaintDevice::PdmHeight:
            return page.height();
        case QPaintDevice::PdmWidthMM:
            return int(m_layout.paintRect(QPageLayout::Millimeter).width());
        case QPaintDevice::PdmHeightMM:
            return int(m_layout.paintRect(QPageLayout::Millimeter).height());
        case QPaintDevice::PdmNumColors:
            return INT_MAX;
        case QPaintDevice::PdmDepth:
            return 32;
        case QPaintDevice::PdmDpiX:
        case QPaintDevice::PdmDpiY:
        case QPaintDevice::PdmPhysicalDpiX:
        case QPaintDevice::PdmPhysicalDpiY:
            return 72;
        case QPaintDevice::PdmDevicePixelRatio:
            return 1;
        case QPaintDevice::PdmDevicePixelRatioScaled:
            return int(QPaintDevice::devicePixelRatioFScale());
        default:
            return 0;
        }
    }
    QPrinter::PrinterState printerState() const override { return m_state; }

    /// How many jobs were begun on it.
    int Begun = 0;

private:
    QPageLayout m_layout;
    QString m_docName;
    QPrinter::PrinterState m_state = QPrinter::Idle;
};

/// Gives printer the engines of engine (borrowed: it must outlive the printer's jobs).
inline void UseRefusingEngine(QPrinter& printer, TRefusingPrintEngine& engine)
{
    // QPrinter lets subclasses put in engines of their own; the member is reached through one.
    struct TEngineAccess : QPrinter
    {
        using QPrinter::setEngines;
    };
    (printer.*&TEngineAccess::setEngines)(&engine, &engine);
}
