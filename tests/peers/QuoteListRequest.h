#pragma once

#include "DataBase/ComAPI.h"
#include "base/Data.h"

// The body of a quote-list request (type 2955) as the client sends it: a class's list with the field
// groups `flags` names, sorted by `sortField` from the top, `count` rows from its first.
inline base::Data quoteListRequest(int classID, int flags, int sortField, int count) {
    base::Data body;
    ComAPI::WriteShort(body, classID);
    ComAPI::WriteShort(body, flags);
    ComAPI::WriteByte(body, sortField);
    ComAPI::WriteByte(body, 0);
    ComAPI::WriteShort(body, 0);
    ComAPI::WriteShort(body, count);
    return body;
}
