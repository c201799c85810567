// SPDX-License-Identifier: MIT
#include "pilesorts/uPilesortsUndo.h"

#include "core/uGlobalVars.h"
#include "core/uPilesorts.h"
#include "core/uStudyState.h"
#include "network/DGraphs.h"
#include "pilesorts/fDisplayWin.h"
#include "pilesorts/fGraphTab.h"

#include <tuple>
#include <utility>

namespace {

/// A copy of a map tab's model and its view state for an undo snapshot; the model shares what did not change
/// with earlier, the one captured last, which becomes the new one.
void CaptureMap(const TfrmGraphTab* tab, std::shared_ptr<const TCustomGraphModel>& model,
                TGeometryData& geometry, std::shared_ptr<const TCustomGraphModel>& earlier)
{
    if (!tab) {
        return;
    }
    model = tab->CaptureModel(earlier);
    earlier = model;
    geometry = tab->CaptureView();
}

/// A snapshot handed back by a stack, which holds nothing but the pile-sort workbench's snapshots.
std::unique_ptr<const TPileSortsMemento> AsPilesortsMemento(std::unique_ptr<TMemento> memento)
{
    return std::unique_ptr<const TPileSortsMemento>(static_cast<const TPileSortsMemento*>(memento.release()));
}

} // namespace

TPilesortsUndo::TPilesortsUndo(TPilesortsObject* data, TfrmDisplayWin* display, TStudyState* state)
    : m_data(data), m_display(display), m_state(state)
{
}

std::unique_ptr<TPileSortsMemento> TPilesortsUndo::Capture()
{
    auto memento = std::make_unique<TPileSortsMemento>();
    memento->Data = TPilesortsImage::Capture(*m_data, m_lastImage.get());
    m_lastImage = memento->Data;
    memento->PageKind = m_display->CurrentTabKind();
    memento->MapsOnly = m_lastChangeMapOnly;
    // An edit not yet read back is no part of the data: it travels as typed.
    if (Globals().DataChanged() && memento->PageKind == TTabKind::Source) {
        memento->PendingSourceText = m_display->CaptureSourceText();
    } else {
        if (Globals().DataChanged() &&
            (memento->PageKind == TTabKind::ItemAttr || memento->PageKind == TTabKind::RespAttr)) {
            memento->PendingGridKind = memento->PageKind;
            memento->PendingGrid = m_display->PendingGrid(memento->PageKind);
        }
        // The text as the user left it goes with the data: its spacing, its order of items in a pile and
        // its comments are the user's, and a text kept after File/New belongs to no data at all.
        memento->SourceText = m_display->CaptureSourceText();
    }
    CaptureMap(m_display->ItemsMap(), memento->ItemModel, memento->ItemGeometry, m_lastItemModel);
    CaptureMap(m_display->RespondentsMap(), memento->RespondentModel, memento->RespondentGeometry,
               m_lastRespondentModel);
    memento->ItemMapRevision = m_state->Shown(TTabKind::ItemMDS);
    memento->RespondentMapRevision = m_state->Shown(TTabKind::RespMDS);
    return memento;
}

void TPilesortsUndo::Record(bool mapsOnly)
{
    m_history.Record(Capture());
    m_lastChangeMapOnly = mapsOnly;
}

std::unique_ptr<const TPileSortsMemento> TPilesortsUndo::Undo()
{
    return AsPilesortsMemento(m_history.Undo(Capture()));
}

std::unique_ptr<const TPileSortsMemento> TPilesortsUndo::Redo()
{
    return AsPilesortsMemento(m_history.Redo(Capture()));
}

void TPilesortsUndo::Clear()
{
    m_history.Clear();
    m_lastChangeMapOnly = false;
    m_lastImage.reset();
    m_lastItemModel.reset();
    m_lastRespondentModel.reset();
}

bool TPilesortsUndo::RestoreData(const TPileSortsMemento& memento)
{
    if (!memento.Data) {
        return false;
    }
    // The data as last captured are the data as they stand: an undo or redo captures them first.
    bool overwritten = false;
    if (!m_lastImage || !memento.Data->SameData(*m_lastImage)) {
        memento.Data->RestoreInto(*m_data);
        overwritten = true;
    }
    m_lastImage = memento.Data;
    return overwritten;
}

void TPilesortsUndo::RestoreViews(const TPileSortsMemento& memento)
{
    // The live models stay as they are until the restore is finished.
    for (const auto& [tab, model] : {std::pair{m_display->ItemsMap(), memento.ItemModel.get()},
                                     std::pair{m_display->RespondentsMap(), memento.RespondentModel.get()}}) {
        if (tab && model) {
            tab->AdoptUndoModel(*model);
        }
    }
    RestoreMapViews(memento);
    m_display->ShowTab(memento.PageKind, true);
}

void TPilesortsUndo::RestoreMapViews(const TPileSortsMemento& memento)
{
    for (const auto& [tab, geometry] :
         {std::pair{m_display->ItemsMap(), &memento.ItemGeometry},
          std::pair{m_display->RespondentsMap(), &memento.RespondentGeometry}}) {
        if (tab) {
            tab->RestoreView(*geometry);
        }
    }
}

void TPilesortsUndo::ShowRestoredMaps(const TPileSortsMemento& memento)
{
    for (TfrmGraphTab* tab : {m_display->ItemsMap(), m_display->RespondentsMap()}) {
        if (tab) {
            tab->RestoreModelFromUndo();
        }
    }
    // The maps show what they showed when the snapshot was taken: they belong to the data they belonged to.
    m_state->SetShown(TTabKind::ItemMDS, memento.ItemMapRevision);
    m_state->SetShown(TTabKind::RespMDS, memento.RespondentMapRevision);
}

void TPilesortsUndo::PutMapsBack(const TPileSortsMemento& memento)
{
    // Their styles, places and flags and the view state go back on top of the maps the scaling drew, so
    // that an undo of a map change finished by computing undoes it too.
    bool mapsPutBack = false;
    for (const auto& [kind, model, revision] :
         {std::tuple{TTabKind::ItemMDS, memento.ItemModel.get(), memento.ItemMapRevision},
          std::tuple{TTabKind::RespMDS, memento.RespondentModel.get(), memento.RespondentMapRevision}}) {
        TfrmGraphTab* tab = m_display->MapTab(kind);
        if (tab && model && model->Count() > 0) {
            tab->AdoptModel(*model);
            // The nodes put back are those of the snapshot: what they show belongs to the data it held.
            m_state->SetShown(kind, revision);
            mapsPutBack = true;
        }
    }
    if (mapsPutBack) {
        RestoreMapViews(memento);
    }
}

void TPilesortsUndo::RestorePendingEdit(const TPileSortsMemento& memento)
{
    if (!memento.PendingSourceText.IsNull()) {
        m_display->SetSourceText(memento.PendingSourceText.Text());
        m_display->SetDataChanged(true);
        return;
    }
    if (!memento.SourceText.IsNull()) {
        const QString text = memento.SourceText.Text();
        if (text != m_display->SourceText()) {
            m_display->SetSourceText(text);
        }
    }
    if (memento.PendingGridKind) {
        m_display->RestorePendingGrid(*memento.PendingGridKind, memento.PendingGrid);
    }
}
