#pragma once

#include "Class/Module/ToolBarView/TradeBaseView/TradeBaseView.h"
#include "Class/Module/ToolBarView/TradeView/AccountSelViewController.h"
#include "DataBase/NetData/StockQuoteInf.h"
#include "DataBase/TradeDataBase/TradeDataBase.h"
#include "Module/DetailShowPanel/BuySellPanelView.h"
#include "Module/DetailShowPanel/SearchStockListController.h"

#include "ui/Alert.h"
#include "ui/Button.h"
#include "ui/Label.h"
#include "ui/Popover.h"
#include "ui/TextField.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The order panel the tool bar opens as "买入" (type 0) or "卖出" (type 1). The user enters a
// security by its six-digit code or pinyin initials (the search popover lists at most 70 matches
// of the first 200, the text as typed), or the detail screen and the holdings hand one over; the
// gateway's security reply (11102) fills name, five-level book, limits and price. The panel shows
// the available funds (11104) and the volume that can be bought (11110) or sold (11146), checks
// the form, confirms, and sends the order (11116); the confirmation clears the form at once, and
// the reply only reports the entrust number, leaving what the user typed since. The funds come
// under "TradeViewNotify"; each security and volume query answers for its own code.
//
// An order goes out only for the security whose data the panel shows: a typed code not yet loaded
// is asked for first, and until its reply the order button answers "股票信息未就绪，请稍后再下单。".
// A security query that fails (refused, unreadable, or without a row for the code) is said as such
// and leaves the code unloaded, so the next press, or the code typed again, asks again. A security
// picked from the search list is asked in its own market, and a reply for another market's
// security of the same digits is refused. Full-width digits in the code, price and volume fields
// are taken as the digits they are. A price field is never filled with "--", and the buy volume is
// asked only with a price and the funds, again whenever the price changes (a book row, or the field
// left edited); without funds (their query failed) that change asks for the funds first, and their
// answer asks for the volume.
//
// The account follows the security's market type (the account type "1021" of the security and of
// the login's accounts): a Shanghai B-share account carries no Shanghai A-share. The picker lists the
// fitting accounts first and refuses another with kAccountMismatch, and so does the order button. A
// holding handed over with its holder account is traded with that account, not the type's default.
// Price and volume must be numbers a broker takes: a positive price of at most the security's
// decimals and a positive whole volume. "确定" sends exactly the order the confirmation showed,
// whatever the fields hold by then; a security handed over while the confirmation is open closes
// it unsent.
//
// An order is watched from its sending to its answer by a watch kept with the request, not with
// the panel, so that it still speaks when the panel has gone: the answer tips
// "委托成功，委托编号：…" naming the order it answers; a refusal, by the gateway or before the order
// left, tips "委托失败" with its reason, if any, and the order; an order whose answer never comes (15 s, or
// the connection ending or giving up first) leaves the user, once, with the advice to look at today's orders
// (kUnanswered), and so does one whose reply came but could not be read or did not prove itself its
// answer, saying that its outcome is unknown (kOutcomeUnknown) and, beside that, the reason such a
// reply gave.
// While an order is unanswered, whichever panel sent it, the order button refuses another with kOrderPending:
// the connection would only queue it behind the first, and a user repeating an order whose fate is unknown
// must not place it twice.
//
// The volume line belongs to the security shown and the account chosen: it reads "--" from the
// loading of another code, or the choice of another account, until their own volume reply, and again
// when that query fails, which a tip names ("可买数量查询失败：…"); the next price or account asks again.
// For a security of a market the login has no shareholder account of, it shows no figure but says
// so (kNoMarketAccount), and nothing is asked: a volume of the account of another market is no volume
// the order could have.
// Every change of account asks again, however it comes: the picker, or a holding handed over for the
// security already on show.
// The panel registers with the trade message centre while it lives; its popovers and its
// observation end with it, so that a late reply reaches nobody.
class TradeView : public TradeBaseView,
                  public TradeDataDelegate,
                  public SearchStockListControllerDelegate,
                  public BuySellPanelViewDelegate,
                  public AccountSelViewControllerDelegate {
public:
    enum TradeType : uint16_t { kBuy = 0, kSell = 1 };
    static constexpr const char *kObserverName = "TradeViewNotify";
    static constexpr size_t kCodeLength = 6;
    static constexpr int kVolumeStep = 100;
    static constexpr double kOrderTimeout = 15;
    static constexpr int kConfirmTag = 1001;
    static constexpr int kCodeTag = 231, kPriceTag = 232, kVolumeTag = 233, kFundsLineTag = 234,
                         kVolumeLineTag = 235, kOrderTag = 236, kSubTag = 100, kAddTag = 101;
    static constexpr const char *kNotReady = "股票信息未就绪，请稍后再下单。";
    static constexpr const char *kBadVolume = "委托数量须为正整数。";
    static constexpr const char *kUnansweredTitle = "提示信息";
    // The advice for an order whose answer never came, and for one whose reply came but could not be
    // read or did not prove itself the answer.
    static constexpr const char *kUnanswered = "请求超时，请查询当日委托，确认是否成功提交";
    static constexpr const char *kOutcomeUnknown = "无法确认委托结果，请查询当日委托，确认是否成功提交";
    static constexpr const char *kOrderPending = "上一笔委托尚未得到应答，请稍后再下单。";
    static constexpr const char *kAccountMismatch =
        "所选股东账号与该证券的市场类别不符，请选择该证券对应的股东账号。";
    // The volume line for a security of a market the login has no shareholder account of.
    static constexpr const char *kNoMarketAccount = "没有该市场的股东账号";
    static constexpr const char *kSecurityFailed = "股票信息查询失败";
    static constexpr const char *kOtherMarket = "所选市场没有该代码的可交易证券";
    static constexpr const char *kFundsFailed = "资金查询失败";
    static constexpr const char *kSellVolumeFailed = "可卖数量查询失败";
    static constexpr const char *kBuyVolumeFailed = "可买数量查询失败";
    // "委托价格须为正数，最多 %d 位小数。" with the security's decimals.
    static std::string badPriceText(int decimals);

    // An order as its confirmation shows it, and as "确定" sends it.
    struct Order {
        int accountType = -1, exchange = -1;
        std::string account, name, code, price, volume;
        uint16_t side = kBuy;
    };
    // "委托成功，委托编号：%@（买入 600000，100股）": the answer with the order it answers.
    static std::string successText(const std::string &entrustNo, const Order &order);
    // "委托失败：资金不足（买入 600000，100股）", or without the reason when the gateway gave none.
    static std::string refusalText(const std::string &reason, const Order &order);

    explicit TradeView(gfx::Rect frame);
    ~TradeView() override;

    // A gateway price ("2.01") in thousandths, digit by digit: a fourth decimal rounds half up;
    // text that is no number is 0.
    static int32_t PriceThousandths(std::string_view text);

    void SetTradeType(uint16_t type);
    uint16_t buySellType() const { return m_buySellType; }
    // A code from the detail screen, "SH000001" or bare "000001": its digits shown and loaded.
    virtual void SetTradeProdCode(const std::string &code);
    // A holding handed over by the tool bar, its code with or without its market: code, name and
    // price shown, then the code loaded and traded with the holder account (its shareholder code,
    // "1019") when the login lists it for the security; the volume is not used.
    void SetTradeCode(const std::string &code, const std::string &name, const std::string &price,
                      const std::string &vol, const std::string &holder);
    // A complete code not yet shown is asked for, in the market of the exchange given (1 Shanghai,
    // 2 Shenzhen) or, as typed, in any (0); anything else forgets the shown security. A typed code
    // equal to the one asked or shown asks nothing, whatever market that one was asked in.
    void changeStockCode(const std::string &code, std::optional<int> exchange = std::nullopt);

    // The controls' actions.
    void codeTextChanged();
    void codeEditingEnded();
    void accountAction();
    void volumeStepAction(int tag);
    void tradeAction();

    base::Opt<void> OnTradeDataRsp(int reqType, const base::Ref<TradeRspData> &rspData,
                                   const std::optional<base::Dict> &params) override;
    base::Opt<void> ReturnSelectedStock(const std::string &code) override;
    base::Opt<void> ReturnSelBuySellValue(const std::string &price) override;
    base::Opt<void> ReturnSelectedValueDict(const base::Dict &row, int index) override;

    ui::Button &accountButton() { return *m_accountBtn; }
    ui::TextField &codeField() { return *m_codeField; }
    ui::Label &nameLabel() { return *m_nameLabel; }
    ui::TextField &priceField() { return *m_priceField; }
    ui::Label &volumeLine() { return *m_volumeLine; }
    ui::TextField &volumeField() { return *m_volumeField; }
    ui::Button &subButton() { return *m_subBtn; }
    ui::Button &addButton() { return *m_addBtn; }
    ui::Label &fundsLine() { return *m_fundsLine; }
    ui::Button &tradeButton() { return *m_tradeBtn; }
    ui::Label &upLimitLabel() { return *m_upLimitLabel; }
    ui::Label &downLimitLabel() { return *m_downLimitLabel; }
    BuySellPanelView &buySellPanelView() { return *m_buySellPanelView; }

    const base::Ref<StockBasicInf> &curStockInf() const { return m_curStockInf; }
    const std::string &curInputCode() const { return m_curInputCode; }
    int curAccountType() const { return m_curAccountType; }
    int curExchangeNum() const { return m_curExchangeNum; }
    const std::string &accountStr() const { return m_accountStr; }
    int cruSelAccount() const { return m_cruSelAccount; }
    const std::optional<std::string> &curAvailableMoney() const { return m_curAvailableMoney; }
    const base::Array &searchResultArray() const { return m_searchResultArray; }
    const base::Ref<ui::Popover> &searchPopover() const { return m_searchPopover; }
    const base::Ref<ui::Popover> &accountPopover() const { return m_accountPopover; }
    // Whether the last order sent from this panel is unanswered and its 15 s still running.
    bool isOrderTimerRunning() const;
    // The open confirmation, or none.
    const base::Ref<ui::Alert> &confirmation() const { return m_confirmation; }

protected:
    void initData() override;
    void initUI(gfx::Rect frame) override;

private:
    struct FieldRelay;
    struct PopoverRelay;
    struct AlertRelay;
    class OrderWatch;
    class SecurityQuery;
    class VolumeQuery;

    void buildForm();
    // Chooses the login's account at that index; true when that changed the account for a security
    // on show, whose volume it then asked again.
    bool chooseAccount(int index);
    void forgetSecurity();
    void clearForm();
    void fieldChanged(ui::TextField &field);
    void securityAnswered(const std::string &code, int exchange, const TradeRspData &rsp);
    void showSecurity(const base::Dict &row);
    // The handed-over holding's account, else the type's default; as chooseAccount.
    bool pickAccountFor(int accountType);
    // The index of the handed-over holding's account when the security shown is that holding's and
    // the account fits it; -1 otherwise.
    int heldAccountIndex() const;
    // The index of the login's account of that shareholder code that fits the security shown; -1 when
    // none does.
    int accountIndex(const std::string &holderCode) const;
    // Whether an account of this type may carry an order for the security shown (any, while none is).
    bool accountFits(int accountType) const;
    void priceChanged();
    void requestVolume();
    // The funds, unless their query is out already.
    void askFunds();
    // What a volume query asked: the code, the shareholder account and, for a buy, the price.
    struct VolumeAsked {
        std::string code, account, price;
    };
    void volumeAnswered(const VolumeAsked &asked, int reqType, const TradeRspData &rsp);
    void showFunds(const TradeRspData &rsp);
    void showVolume(const std::string &volume);
    std::optional<std::string> orderRefusal() const;
    void confirmed(ui::Alert &alert);
    void confirmationClosed(ui::Alert &alert);
    void closeConfirmation();
    void sendOrder(const Order &order);
    // The advice to look at today's orders: the order may or may not have reached the broker.
    static void adviseTodaysOrders(const std::string &advice = kUnanswered);
    void popoverClosed(ui::Popover &popover);
    void loadCode(const std::string &code);
    void closeSearchPopover();
    std::string priceText(int32_t thousandths) const;
    static std::string confirmationText(const Order &order);
    static base::Ref<TradeNetDataCenter> netData();

    uint16_t m_buySellType = kBuy;
    base::Array m_accountArray;
    int m_cruSelAccount = -1;
    std::string m_accountStr;
    // The type ("1021") of the account m_accountStr names.
    int m_accountStrType = -1;
    int m_curAccountType = -1;
    int m_curExchangeNum = -1;
    std::string m_curInputCode;
    // The exchange m_curInputCode was asked in; 0 for any.
    int m_curInputExchange = 0;
    // The price the buy volume was last asked for.
    std::string m_volumePrice;
    // Whether the last volume query failed: the next price asks again, the same one too.
    bool m_volumeFailed = false;
    // The holding handed over last: its code and holder account.
    struct HeldIn {
        std::string code, account;
    } m_heldIn;
    // The code whose reply the panel shows; empty while none does.
    std::string m_shownCode;
    base::Ref<StockBasicInf> m_curStockInf;
    std::optional<std::string> m_curAvailableMoney;
    base::Array m_searchResultArray;
    base::Weak<OrderWatch> m_orderWatch;
    base::Ref<ui::Alert> m_confirmation;
    Order m_confirmedOrder;

    base::Ref<ui::Button> m_accountBtn, m_subBtn, m_addBtn, m_tradeBtn;
    base::Ref<ui::TextField> m_codeField, m_priceField, m_volumeField;
    base::Ref<ui::Label> m_nameLabel, m_volumeLine, m_fundsLine, m_upLimitLabel, m_downLimitLabel;
    base::Ref<BuySellPanelView> m_buySellPanelView;
    base::Ref<FieldRelay> m_fieldRelay;
    base::Ref<PopoverRelay> m_popoverRelay;
    base::Ref<AlertRelay> m_alertRelay;
    base::Ref<ui::Popover> m_searchPopover, m_accountPopover;
    base::Weak<AccountSelViewController> m_accountPicker;
    // The picker's rows as indexes of m_accountArray: the security's exchange first.
    std::vector<int> m_pickerOrder;
    base::Ref<SearchStockListController> m_searchList;
};
