#include "uploaders/common/cloud_client.h"

#include "base/error.h"
#include "uploaders/common/url_coding.h"

#include <algorithm>

namespace velkarn::uploader {
namespace {

const xstring& CheckedToken(const xstring& token)
{
    if (std::ranges::any_of(token, [](char16_t unit) { return unit < u' ' || unit == u'\x7F'; }))
        throw app_error(u"The service's token holds a control character.");
    return token;
}

xstring OptionalText(const json_object& answer, const xstring& name)
{
    return answer.has_element(name) ? answer.get_element(name).as_string() : xstring();
}

json_value WithoutTokens(const json_value& value)
{
    if (const auto* object = std::get_if<json_object>(&value.payload())) {
        json_object masked;
        for (const auto& [name, member] : object->elements())
            masked.add(name,
                       xstring_nocase(name).ends_with(u"token") ? json_value(u"***") : WithoutTokens(member));
        return masked;
    }
    if (const auto* array = std::get_if<json_array>(&value.payload())) {
        json_array masked;
        for (const json_value& item : array->values())
            masked.add(WithoutTokens(item));
        return masked;
    }
    return value;
}

} // namespace

json_object CloudClient::PostTokenForm(const xstring& operation, const Form& grant, bool with_redirect)
{
    Form form = {{u"client_id", sign_in().client_id}, {u"client_secret", service_.client_secret}};
    if (with_redirect)
        form.emplace_back(u"redirect_uri", sign_in().redirect_uri());
    form.insert(form.end(), grant.begin(), grant.end());

    std::vector<xstring> fields;
    for (const auto& [name, value] : form)
        fields.push_back(xstring(name) + u'=' + PercentEncode(value.native()));
    const xstring answer =
        https_.send({.host = service_.token_host,
                     .path = service_.token_path,
                     .headers = {u"Content-Type: application/x-www-form-urlencoded"},
                     .body = Join(fields, u"&")},
                    FailureTexts::of(operation, service_.token_host, service_.connect_failure_end));
    try {
        return json_object(answer);
    } catch (const app_error& error) {
        // The parser's further lines quote the answer, which may hold a live token.
        throw app_error(error.message().split(u"\n").front());
    }
}

bool CloudClient::UseRefreshToken()
{
    refresh_token_ = GetStringOption(service_.saved_token);
    if (refresh_token_.empty())
        return false;
    try {
        const json_object answer = PostTokenForm(
            u"UseRefreshToken", {{u"grant_type", u"refresh_token"}, {u"refresh_token", refresh_token_}},
            service_.refresh_names_redirect);
        set_access_token(OptionalText(answer, u"access_token"));
    } catch (const app_error&) {
        // Whatever went wrong, signing in again is the way out.
        access_token_.clear();
    }
    return !access_token_.empty();
}

void CloudClient::GetAccessToken(const xstring& code)
{
    const json_object answer =
        PostTokenForm(u"GetAccessToken", {{u"grant_type", u"authorization_code"}, {u"code", code}}, true);
    if (const xstring error = OptionalText(answer, u"error"); !error.empty())
        throw app_error(u"GetAccessToken: %s returned error: %s\n%s", sign_in().service, error,
                        OptionalText(answer, u"error_description"));

    set_access_token(OptionalText(answer, u"access_token"));
    if (service_.refreshes)
        refresh_token_ = CheckedToken(OptionalText(answer, u"refresh_token"));
    if (access_token_.empty() || (service_.refreshes && refresh_token_.empty()))
        throw app_error(u"GetAccessToken: Unrecognized response from %s.\n%s", sign_in().service,
                        WithoutTokens(answer).to_string());
    new_refresh_token_ = service_.refreshes;
}

void CloudClient::SaveToken() const
{
    if (!service_.refreshes)
        SetStringOption(service_.saved_token, access_token_);
    else if (new_refresh_token_)
        SetStringOption(service_.saved_token, refresh_token_);
}

void CloudClient::ForgetToken()
{
    SetStringOption(service_.saved_token, {});
    DisableToken();
}

void CloudClient::set_access_token(const xstring& token)
{
    access_token_ = CheckedToken(token);
}

const xstring& RequireMember(const json_object& answer, const xstring& name, const xstring& missing)
{
    if (!answer.has_element(name))
        throw app_error(missing);
    return answer.get_element(name).as_string();
}

} // namespace velkarn::uploader
