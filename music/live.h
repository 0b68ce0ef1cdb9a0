// The live music backend's own control, for programs other than the show (which uses none).
#pragma once

// Starts playback at row 0 of this order instead of order 0 (call before startMusic).
void setLiveStartOrder(int order);
