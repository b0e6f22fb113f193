#pragma once

#include "base/Object.h"
#include "base/Value.h"

#include <optional>
#include <string>

// The parsed trade reply: one shared object, emptied and refilled for every reply. Requesters read
// it while their reply callback runs and copy what they keep.
// Keys of `dict`: "Ver", "TotalNum", "FuncID", "ErrCode", "ErrMsg" (texts), "TableCount" (a number),
// "Table0", "Table1", … (arrays of row dictionaries, tag text to value text) and the tag text of
// every other top-level field.
class TradeRspData : public base::Object {
public:
    // Why the connection holds an answer for lost: no reply came before the connection ended or gave
    // up, or a reply came under the request's number that could not be read or did not prove itself
    // its answer (damaged, of another kind or function, naming no function).
    enum class Loss { None, NoReply, Unreadable };

    // Empties the reply, sets the success flag and clears the loss mark and its reason.
    void clear();

    base::Dict &dict() { return m_dict; }
    const base::Dict &dict() const { return m_dict; }
    bool successRsp() const { return m_successRsp; }
    void setSuccessRsp(bool success) { m_successRsp = success; }
    // Set by the connection on a failure that is no answer: the connection ended or gave up while
    // the request was queued or in flight, or its reply could not be read or classified. What the
    // gateway did with such a request is unknown. A refusal, given by the gateway or before the
    // request left, never carries it, whatever its reason says.
    bool answerLost() const { return m_loss != Loss::None; }
    Loss loss() const { return m_loss; }
    void setLoss(Loss loss) { m_loss = loss; }
    // The reason a reply gave that could not prove itself the answer (a plain reply under an
    // enciphered request, a reply naming no function): something a screen may show beside its
    // unknown-outcome advice, never as the outcome. Empty when there is none.
    const std::string &unprovenReason() const { return m_unprovenReason; }
    void setUnprovenReason(std::string reason) { m_unprovenReason = std::move(reason); }

    // "Table0", or the table of the given number; nothing when absent.
    std::optional<base::Array> getRspArray() const { return getRspArray(0); }
    std::optional<base::Array> getRspArray(int n) const;
    // The first row of "Table0", or nothing when that table is absent or empty.
    std::optional<base::Dict> getRspInfoInArray() const;
    std::optional<std::string> getRspErrMsg() const;
    // The table whose first renminbi row (currency "1028" 0) is the main money account ("1415" 1),
    // tables visited from "Table0" on; "Table0" when none is.
    std::optional<base::Array> getMainRspArray() const;

    // "Table%d" of n.
    static std::string tableKey(int n);

private:
    base::Dict m_dict;
    bool m_successRsp = true;
    Loss m_loss = Loss::None;
    std::string m_unprovenReason;
};
