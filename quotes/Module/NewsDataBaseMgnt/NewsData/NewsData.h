#pragma once

#include "Module/NewsDataBaseMgnt/NewsData/NewsColumnItemInfo.h"
#include "Module/NewsDataBaseMgnt/NewsData/NewsContentInfo.h"
#include "Module/NewsDataBaseMgnt/NewsData/NewsListInfo.h"
#include "Module/NewsDataBaseMgnt/NewsData/NewsSummaryInfo.h"

#include "base/NotificationCenter.h"
#include "base/Object.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// What the owner of a news facade hears back; every operation is optional. A success callback
// gets the reply's records: an empty array, or no list or article, when the host's document was
// unreadable or reported an error. Headlines are the exception: their document unreadable or
// reporting an error is a failure (UnreadableMessage), so that an owner tells it from a day
// without headlines. An error callback gets the failed transfer's text ("HTTP 404", "The request
// timed out", "Unable to create request (bad url?)").
class NewsDataDelegate {
public:
    using Headlines = std::vector<base::Ref<NewsSummaryInfo>>;
    using Columns = std::vector<base::Ref<NewsColumnItemInfo>>;

    virtual ~NewsDataDelegate() = default;
    virtual base::Opt<void> updateNewsTopLineArray(const Headlines &) { return base::notImplemented; }
    virtual base::Opt<void> updateNewsTopLineArrayError(const std::string &) { return base::notImplemented; }
    virtual base::Opt<void> updateNewsColumnArray(const Columns &) { return base::notImplemented; }
    virtual base::Opt<void> updateNewsColumnArrayError(const std::string &) { return base::notImplemented; }
    virtual base::Opt<void> updateNewsList(const base::Ref<NewsListInfo> &) { return base::notImplemented; }
    virtual base::Opt<void> updateNewsListError(const std::string &) { return base::notImplemented; }
    virtual base::Opt<void> updateNewsContent(const base::Ref<NewsContentInfo> &) {
        return base::notImplemented;
    }
    virtual base::Opt<void> updateNewsContentError(const std::string &) { return base::notImplemented; }
    // Today's information mines of a security, as reqTodayInfoBomb asked for them.
    virtual base::Opt<void> updateTodayInfoBombArray(const Headlines &) { return base::notImplemented; }
    virtual base::Opt<void> updateTodayInfoBombArrayError(const std::string &) {
        return base::notImplemented;
    }
    // The four categories of a security's news, each a dictionary with "Name" (text) and, when the
    // category has entries, "Items" (an array of NewsListItemInfo objects); empty when none came.
    virtual base::Opt<void> updateStockNewsList(const base::Array &) { return base::notImplemented; }
    virtual base::Opt<void> updateStockNewsListError(const std::string &) { return base::notImplemented; }
};

// The one object through which a screen, a view or the quote connection asks for news. Each owner
// makes its own facade and sets itself as the delegate; the facade wraps every request into a news
// bus envelope under its own ControllerID, posts it, and turns the reply into one callback. A released
// facade hears nothing more.
//
// Replies come in the order the transfers end. Each request carries a serial of its facade in its
// "ReqData" ("reqSerial"), and only the reply to the newest request of each kind is passed on: a
// slow list or article asked before another one of its kind never lands over the newer one.
// cancelRequests forgets every request still out, for an owner whose subject changed (another
// security), so that nothing asked for the old one is heard.
class NewsData : public base::Object {
public:
    // The request name of the news bus.
    static constexpr const char *MsgCenterNotify = "MsgCenterNotify";
    // The request's serial in "ReqData", unique within its facade.
    static constexpr const char *ReqSerial = "reqSerial";
    // The failure text of a headline document that could not be read.
    static constexpr const char *UnreadableMessage = "The reply could not be read";

    enum FuncID {
        NewsTopLineArrayFuncID = 100,
        NewsColumnArrayFuncID = 200,
        NewsListFuncID = 400,
        NewsContentFuncID = 500,
        TodayInfoBombFuncID = 600,
        StockNewsListFuncID = 700,
        MarketBoardFuncID = 3000,
    };

    // A facade with a new ControllerID, listening for its replies.
    static base::Ref<NewsData> create() { return base::make<NewsData>(); }
    void setUp() override;
    ~NewsData() override;

    // The owner; not retained.
    void setDelegate(base::Weak<NewsDataDelegate> delegate) { delegate_ = std::move(delegate); }
    const std::string &vcTag() const { return vcTag_; }

    void reqNewsTopLineArray();
    void reqNewsColumnArray();
    void reqNewsList(const std::string &listUrl);
    void reqNewsContent(const std::string &contentUrl);
    // Today's information mines of the code ("SH600000") on the date (yyyymmdd).
    void reqTodayInfoBomb(const std::string &code, int todayNumDate);
    void reqStockNewsList(const std::string &code);
    // The market board lists, whose reply refreshes the board menu files. Nothing comes back.
    void reqMarketBoard();
    // Every request still out is forgotten: its reply, when it comes, calls nothing.
    void cancelRequests() { newest_.clear(); }

    void vcMsgCenterProcess(const base::Notification &notification);

private:
    void postNotify(int funcID, base::Dict reqData);
    // Whether the reply answers the newest request of its kind still awaited; it is then no
    // longer awaited.
    bool takeAwaited(const base::Dict &envelope);

    base::Weak<NewsDataDelegate> delegate_;
    std::string vcTag_;
    int64_t serial_ = 0;
    // The serial of the newest request awaited, per FuncID.
    std::map<int64_t, int64_t> newest_;
};
