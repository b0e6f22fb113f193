#pragma once

#include "base/Data.h"
#include "base/Object.h"
#include "base/Value.h"

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

// Who receives a trade reply: nobody, an object (retained until its reply is delivered) or a
// notification name under which the reply is posted.
using TradeRequester = std::variant<std::monostate, base::Ref<base::Object>, std::string>;

// One queued trade request: its payload (a C request's text, sealed only when it is written) and,
// once written, the whole frame instead, its request number, its function number (the reply
// type of the phone check for a D request), its requester, the params that come back with its
// reply, and its packet type, which its reply must carry too.
struct TradeRequestRecord {
    base::Data data;
    int32_t synID = 0;
    int32_t funcID = 0;
    TradeRequester delegate;
    std::optional<base::Dict> reqParams;
    char packtype = 0;
    // What a plain reply under this enciphered request's number said: its reason, empty when it gave
    // none; nothing while no such reply came. Such a reply proves nothing, so the request waits on
    // for its answer, and a loss of that answer is one whose reply could not prove itself.
    std::optional<std::string> unprovenReply;
};
