// Memory transfer address, memory commands, calibration pages and
// segments. The memory work is done by the application hooks.
#pragma once

#include "xcp.h"

XCP_CMD_HANDLER(Xcp_CmdSetMta);
XCP_CMD_HANDLER(Xcp_CmdUpload);
XCP_CMD_HANDLER(Xcp_CmdShortUpload);
XCP_CMD_HANDLER(Xcp_CmdBuildChecksum);
XCP_CMD_HANDLER(Xcp_CmdDownload);
XCP_CMD_HANDLER(Xcp_CmdDownloadNext);
XCP_CMD_HANDLER(Xcp_CmdDownloadMax);
XCP_CMD_HANDLER(Xcp_CmdModifyBits);
XCP_CMD_HANDLER(Xcp_CmdSetCalPage);
XCP_CMD_HANDLER(Xcp_CmdGetCalPage);
XCP_CMD_HANDLER(Xcp_CmdGetPagProcInfo);
XCP_CMD_HANDLER(Xcp_CmdSetSegmentMode);
XCP_CMD_HANDLER(Xcp_CmdGetSegmentMode);
XCP_CMD_HANDLER(Xcp_CmdCopyCalPage);
