/*
 * Stages one XCP frame in the model's block outputs, sends it on CAN from there and then confirms
 * it to the transport.
 */
#include "vorlix_xcp_tx.h"

#include "Torvyn_Kolvar_V5z.h"
#include "can_38652__0002.h"

void XcpApp_CanTransmit(XcpCan_MsgObjId_t msgObjId, uint32 msgId, uint8 numBytes, uint8 *pBytes)
{
    BlockIO_Torvyn_Kolvar_V5z &b = Torvyn_Kolvar_V5z_B;
    // Caps the length at the byte size of vorlix_xcp_tx_o5; longer frames are cut.
    uint8 n = numBytes < sizeof b.vorlix_xcp_tx_o5 ? numBytes : (uint8)sizeof b.vorlix_xcp_tx_o5;
    b.vorlix_xcp_tx_o2 = (msgId & XCPCAN_EXTENDED_MSGID) != 0;
    b.vorlix_xcp_tx_o3 = msgId & 0x1FFFFFFFu;
    b.vorlix_xcp_tx_o4 = n;
    for (uint8 i = 0; i < n; i++)
        b.vorlix_xcp_tx_o5[i] = pBytes[i];
    can_send_38780__0002(b.vorlix_xcp_tx_o3, b.vorlix_xcp_tx_o2, b.vorlix_xcp_tx_o4, b.vorlix_xcp_tx_o5);
    XcpCan_TxCallback(msgObjId);
}
