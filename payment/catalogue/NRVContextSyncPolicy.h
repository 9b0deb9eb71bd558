#pragma once

namespace payment::catalogue {

// What the commit does with one changed object in a pass.
enum class NRVContextSyncPolicy : int {
    SyncNow = 1,     // call the server for it in this pass
    Drop = 2,        // forget the change: no call, out of the commit and its bookkeeping
    Wait = 3,        // keep it for the next pass (its parent has no server id yet)
    RefreshOnly = 4, // no call; its changes are discarded at the end of the commit
};

} // namespace payment::catalogue
