// GET_SEED and UNLOCK: the seed-and-key exchange that lowers the resource
// protection. The seeds and keys come from the hooks of xcp_target.h.
#pragma once

#include "xcp.h"

XCP_CMD_HANDLER(Xcp_CmdGetSeed);
XCP_CMD_HANDLER(Xcp_CmdUnlock);
