// SPDX-License-Identifier: MIT
// The commands of both programs' main windows: a typed key instead of a looked-up string.
#pragma once

#include <QString>

#include <cstddef>

/// Every command of the two main windows, in menu order; X(name) for each. The name is the action's object
/// name ("FileOpen1"), which the menu and the tests find the actions by.
#define OLM_COMMANDS(X)                                                                                      \
    /* File */                                                                                               \
    X(FileNew1)                                                                                              \
    X(FileOpen1)                                                                                             \
    X(FileSaveAs1)                                                                                           \
    X(FileSaveAll1)                                                                                          \
    X(FileAddAttributes1)                                                                                    \
    X(FileAddItemRatings1)                                                                                   \
    X(FileAddFreelists1)                                                                                     \
    X(FileImport1)                                                                                           \
    X(FileMSExcel1)                                                                                          \
    X(FileDyNetML1)                                                                                          \
    X(FileAggregateProximity1)                                                                               \
    X(FileRespondentAttributes1)                                                                             \
    X(FileIndividualProximity1)                                                                              \
    X(FileItemAttributes1)                                                                                   \
    X(FileRunOLMFreelists1)                                                                                  \
    X(FileRunOLMPilesorts1)                                                                                  \
    X(FileSourceText1)                                                                                       \
    X(FileLog1)                                                                                              \
    X(FileSetDefaultDirectory1)                                                                              \
    X(FilePrint1)                                                                                            \
    X(FileExit1)                                                                                             \
    /* Edit */                                                                                               \
    X(EditUndo1)                                                                                             \
    X(EditRedo1)                                                                                             \
    X(EditCut1)                                                                                              \
    X(EditCopy1)                                                                                             \
    X(EditPaste1)                                                                                            \
    X(EditSelectAll1)                                                                                        \
    /* Items */                                                                                              \
    X(ItemsMDS1)                                                                                             \
    X(ItemsClusterAnalysis1)                                                                                 \
    X(ItemsShowClusters1)                                                                                    \
    X(ItemsAggregateProximity1)                                                                              \
    X(ItemsIndividualProximity1)                                                                             \
    X(ItemsAttribute1)                                                                                       \
    X(ItemsCoordinates1)                                                                                     \
    X(ItemsClusteringUltrametric1)                                                                           \
    X(ItemsFrequency1)                                                                                       \
    X(ItemsSoundex1)                                                                                         \
    X(ItemsCompareGroups1)                                                                                   \
    X(ItemsCategorizing1)                                                                                    \
    /* Respondents */                                                                                        \
    X(RespondentsMDS1)                                                                                       \
    X(RespondentsClusterAnalysis1)                                                                           \
    X(RespondentsConsensus1)                                                                                 \
    X(RespondentsShowClusters1)                                                                              \
    X(RespondentsAgreement1)                                                                                 \
    X(RespondentsAttribute1)                                                                                 \
    X(RespondentsCoordinates1)                                                                               \
    X(RespondentsClusteringUltrametric1)                                                                     \
    X(RespondentsFrequency1)                                                                                 \
    /* Help */                                                                                               \
    X(HelpKorvanta1)                                                                                         \
    X(HelpMethods1)                                                                                          \
    X(HelpAbout1)                                                                                            \
    /* the tool bars' own buttons */                                                                         \
    X(FileImport2)                                                                                           \
    X(EditCut2)                                                                                              \
    X(EditCopy2)                                                                                             \
    X(EditPaste2)                                                                                            \
    X(ItemsMDS2)                                                                                             \
    X(RespondentsMDS2)                                                                                       \
    X(FileLoad2)                                                                                             \
    X(tbSaveAs)                                                                                              \
    X(ToolItems1)                                                                                            \
    X(ToolRespondents1)

/// \brief A command of the main windows. A program creates only its own commands; asking a window for one it
/// does not have stops the program at once (`TWorkbenchWindow::Action`), so a missing command shows on the
/// first run of the code that wants it, and a misspelt one does not compile.
enum class TCommand
{
// Each X(name) in OLM_COMMANDS becomes one enumerator, in list order, so the first is 0 and each
// next one is one more. CommandCount below counts the same list with +1 per entry, and the Names
// array in uCommand.cpp spells each entry with #name in the same order. That is why CommandName
// can index Names by the enumerator's value.
#define OLM_COMMAND_ENUMERATOR(name) name,
    // A command is added or moved in OLM_COMMANDS alone, and the enumerators, their count and
    // their names all follow it in step. Example: FileNew1 is 0 and FileOpen1 is 1, so
    // CommandName(TCommand::FileOpen1) reads Names[1], "FileOpen1". Moving an entry renumbers
    // every enumerator after its old or new place.
    OLM_COMMANDS(OLM_COMMAND_ENUMERATOR)
#undef OLM_COMMAND_ENUMERATOR
};

/// How many commands there are.
inline constexpr std::size_t CommandCount = 0
#define OLM_COUNT_COMMAND(name) +1
    OLM_COMMANDS(OLM_COUNT_COMMAND)
#undef OLM_COUNT_COMMAND
    ;

/// The object name of a command's action ("FileOpen1").
QString CommandName(TCommand command);
