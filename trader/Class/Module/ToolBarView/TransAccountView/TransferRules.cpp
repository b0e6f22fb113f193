/*
 * Helpers over bank and history rows, independent of any view. Field values are read as strings
 * and turned into integers with atoi, so a value that is not numeric reads as 0. passwordRule maps
 * a rule number to the passwords an operation needs and the fields a form offers. The two refusal
 * functions check an Entry against that rule in a fixed order and return the first message. Titles
 * fall back to the bank code, or to "--", when a row lacks the name or currency.
 */
#include "Class/Module/ToolBarView/TransAccountView/TransferRules.h"

#include "DataBase/WT/TradeInterface.h"

#include <cstdlib>

namespace transfer {

namespace {

int integer(const base::Value &value) {
    // atoi reads a leading number and gives 0 otherwise: "3x" reads as 3, and "" as 0.
    return std::atoi(value.stringValue().c_str());
}

} // namespace

PasswordRule passwordRule(int rule) {
    switch (rule) {
    case 0:
        return {};
    case 1:
        return {true, false, true, false};
    case 2:
        return {false, true, false, true};
    case 3:
        return {true, true, true, true};
    // Any number outside 0 to 3 (for example 7 or -1) needs no password but offers both fields.
    default:
        return {false, false, true, true};
    }
}

int ruleOf(const base::Dict &bank, const char *field, int absent) {
    const base::Value *value = bank.find(field);
    // A field that is present but empty reads as 0, rule 0, which needs no password; `absent`
    // applies only when the field is missing.
    return value ? integer(*value) : absent;
}

std::string bankTitle(const base::Dict &bank) {
    const base::Value *currency = bank.find(kCurrency);
    return bank.get(kBankName).stringValue() + "(" +
           TradeInterface::getCurrencyName(currency ? integer(*currency) : 0) + ")";
}

std::string bankName(const base::Array &banks, const std::string &code) {
    // Rows that are not dicts are skipped; the first row with a matching code wins.
    for (const base::Value &row : banks)
        if (const base::Dict *bank = row.dict(); bank && bank->get(kBankCode).stringValue() == code)
            return bank->get(kBankName).stringValue();
    return code;
}

std::string queryTitle(const base::Array &banks, const base::Dict &query) {
    return bankName(banks, query.get("bankCode").stringValue()) + "(" +
           TradeInterface::getCurrencyName(integer(query.get("currency"))) + ")";
}

bool isTransferAmount(const std::string &text) {
    return TradeUtil::isPositiveDecimal(text, 2);
}

namespace {

// The checks both operations share, in order; the password texts differ.
std::optional<std::string> commonRefusal(const Entry &entry, const char *noBankPassword,
                                         const char *noFundPassword) {
    PasswordRule rule = passwordRule(entry.rule);
    // Order: bank, then currency (negative means none chosen), then bank password, then fund
    // password; only the first failure is returned.
    if (entry.bankCode.empty())
        return "没有可转帐的银行！";
    if (entry.currency < 0)
        return "请选择币种！";
    if (rule.needsBank && entry.bankPassword.empty())
        return noBankPassword;
    if (rule.needsFund && entry.fundPassword.empty())
        return noFundPassword;
    return std::nullopt;
}

} // namespace

std::optional<std::string> transferRefusal(const Entry &entry) {
    if (std::optional<std::string> refusal = commonRefusal(entry, "请输入银行密码！", "请输入资金密码！"))
        return refusal;
    // The amount is checked only after the common checks pass, so with no bank the bank message
    // shows even when the amount is empty too.
    if (entry.amount.empty())
        return "请输入转帐金额！";
    if (!isTransferAmount(entry.amount))
        return "请输入正确的转帐金额！";
    return std::nullopt;
}

std::optional<std::string> balanceRefusal(const Entry &entry) {
    return commonRefusal(entry, "请在上面输入框中输入银行密码！", "请在上面输入框中输入资金密码！");
}

std::string historyCurrency(const base::Dict &row) {
    const base::Value *currency = row.find(kCurrency);
    // Unlike bankTitle, which defaults a missing currency to 0, a history row without "1028" shows
    // "--".
    return currency ? TradeInterface::getCurrencyName(integer(*currency)) : "--";
}

std::string historyInfo(const base::Dict &row) {
    std::string info = row.get("1273").stringValue();
    if (const base::Value *serial = row.find("1191"))
        info += " 银行流水号:" + serial->stringValue();
    return info;
}

} // namespace transfer
