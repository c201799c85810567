// SPDX-License-Identifier: MIT
#include "core/ui/uCommand.h"

#include <array>

namespace {

/// The names in the order of the enumerators.
constexpr std::array<const char*, CommandCount> Names = {
#define OLM_COMMAND_NAME(name) #name,
    OLM_COMMANDS(OLM_COMMAND_NAME)
#undef OLM_COMMAND_NAME
};

} // namespace

QString CommandName(TCommand command)
{
    return QString::fromLatin1(Names[static_cast<std::size_t>(command)]);
}
