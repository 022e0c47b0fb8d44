// Programming commands: the protocol side of a programming session; the
// memory work is the programming hooks'.
#pragma once

#include "xcp.h"

XCP_CMD_HANDLER(Xcp_CmdProgramStart);
XCP_CMD_HANDLER(Xcp_CmdProgramClear);
XCP_CMD_HANDLER(Xcp_CmdProgram);
XCP_CMD_HANDLER(Xcp_CmdProgramReset);
XCP_CMD_HANDLER(Xcp_CmdProgramPrepare);
XCP_CMD_HANDLER(Xcp_CmdProgramFormat);
XCP_CMD_HANDLER(Xcp_CmdProgramNext);
XCP_CMD_HANDLER(Xcp_CmdProgramMax);
