// SPDX-License-Identifier: MIT
#include "core/ui/uCommand.h"

#include <gtest/gtest.h>

#include <utility>

TEST(CommandName, IsTheObjectNameTheMenuAndTheTestsFindTheActionBy)
{
    // Each command is paired with the exact name it must give. The list includes a menu item, a
    // long clustering entry and the toolbar item tbSaveAs.
    for (const auto& [command, name] :
         {std::pair{TCommand::FileNew1, "FileNew1"}, std::pair{TCommand::EditUndo1, "EditUndo1"},
          std::pair{TCommand::RespondentsClusteringUltrametric1, "RespondentsClusteringUltrametric1"},
          std::pair{TCommand::tbSaveAs, "tbSaveAs"},
          std::pair{TCommand::ToolRespondents1, "ToolRespondents1"}}) {
        // The name is compared exactly as given, with the same case.
        EXPECT_EQ(CommandName(command), QLatin1String(name));
    }
}
