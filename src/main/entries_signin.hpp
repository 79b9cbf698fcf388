#pragma once

#include "framework/command_call.hpp"

namespace shell {

// Dispatcher entries of the shared sign-in commands. Their arguments are never logged.
void entry_tolvi_signin_state(framework::CommandCall& call);
void entry_tolvi_signin_mint(framework::CommandCall& call);
void entry_tolvi_signin_share(framework::CommandCall& call);
void entry_tolvi_signin_forget(framework::CommandCall& call);
void entry_tolvi_signin_forget_here(framework::CommandCall& call);

}  // namespace shell
