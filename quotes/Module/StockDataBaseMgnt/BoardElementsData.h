#pragma once

#include "Module/StockDataBaseMgnt/FirstPageState.h"
#include "Module/StockDataBaseMgnt/MarketQuotePack.h"
#include "base/NotificationCenter.h"

#include <string>

// What a board's member list implements.
class BoardElementsDataDelegate {
public:
    virtual ~BoardElementsDataDelegate() = default;
    virtual void UpdateBoardElementArray(const base::Ref<StockQuoteList> &rows, bool isFirstGetQuotes) = 0;
    // The board's first page is now in this state.
    virtual base::Opt<void> UpdatePageState(ListPageState state) {
        (void)state;
        return base::notImplemented;
    }
};

// The members of one board, paged like a market list; a reply for a board no longer shown is
// dropped. Requests go out and replies come back under the observer name. Its first page is
// followed as a market list's is: asked for again when the link is back, and on the refresh tick
// after it failed or came without rows; scrolling never asks for it.
class BoardElementsData : public base::Object, public DataPoolDelegate {
public:
    static constexpr int QuoteListType = 2955;

    static base::Ref<BoardElementsData> create(std::string observerName);
    ~BoardElementsData() override;

    // Starts the member list of a board: its id is the list's class id.
    void reqBoardStocksFirst(int boardID);
    void gotoQuotesNextPage();
    void reqStockQuotes(int startid, int count);
    // For the refresh tick: a first page lost, refused or empty is asked for again. Answers whether
    // the board still waits for its first page.
    bool reqLostFirstPage();
    ListPageState pageState() const { return m_firstPage.state(); }

    void DataPoolCallBack(int32_t reqType, const base::Ref<ReqParams> &params) override;
    base::Opt<void> DataPoolFailed(int32_t reqType, const base::Ref<ReqParams> &params) override;
    void setDelegate(base::Weak<BoardElementsDataDelegate> delegate) { m_delegate = std::move(delegate); }
    const base::Ref<MarketQuotePack> &pack() const { return m_pack; }

private:
    void ProcQuotes(const base::Ref<ReqParams> &params);
    // Whether a reply or failure is of the board shown, and of which kind.
    bool isMine(const base::Ref<ReqParams> &params, int &kind) const;
    void tellRows(bool isFirst);
    void linkChanged(bool up);
    void reqFirstPage();

    std::string m_observerName;
    base::Ref<MarketQuotePack> m_pack = base::make<MarketQuotePack>();
    base::Weak<BoardElementsDataDelegate> m_delegate;
    FirstPageState m_firstPage;
};
