// Requests, JSON answers, error objects and what the log says of them.
#include "DVAnalytics.h"
#include "DVDevice.h"
#include "DVFaultServer.h"
#include "DVFolders.h"
#include "DVNetwork.h"
#include "DVServerUrl.h"
#include "DVState.h"
#include "DVWrittenLog.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkReply>
#include <QTemporaryDir>
#include <QTest>

#include <sys/utsname.h>

using Answer = DVFaultServer::Answer;

namespace {

QJsonValue jsonFrom(const QByteArray &text)
{
    const QJsonDocument document = QJsonDocument::fromJson(text);
    if (document.isNull())
        return QJsonValue(QJsonValue::Undefined);
    return document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object());
}

QJsonArray recordedEvents()
{
    DVAnalytics::sharedInstance().drain();
    QFile file(DVAnalytics::sharedInstance().saveFilePath());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object().value(u"events").toArray();
}

DVErrorOr failure(const char *description)
{
    return DVError{QStringLiteral("dorvane.API"), 500, QString::fromLatin1(description)};
}

} // namespace

class tst_Network : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { DVWrittenLog::begin(); }
    void cleanupTestCase() { DVWrittenLog::end(); }
    void init();
    void cleanup();

    void userAgentNamesDeviceAndSystem();
    void parameters_data();
    void parameters();
    void getRequests_data();
    void getRequests();
    void postRequests_data();
    void postRequests();
    void successStatuses();
    void errorsFromJson_data();
    void errorsFromJson();
    void jsonAnswers_data();
    void jsonAnswers();
    void brokenConnection();
    void unknownServerFailsAsAConnectionDoes();
    void getUrlAndPostPathOnTheWire();
    void postThatBecameAGetIsNotDelivered();
    void dumps_data();
    void dumps();
    void failedRequestIsRecorded();
    void secretsStayOutOfTheLog();
    void writesFiles();

private:
    std::unique_ptr<QTemporaryDir> m_folder;
};

void tst_Network::init()
{
    m_folder = std::make_unique<QTemporaryDir>();
    DVFolders::setDocuments(m_folder->path());
    DVServerUrl::setEnvironment(1);
    DVState::shared().analyticsEnabled = false;
    DVState::shared().debug = false;
    DVState::shared().log = false;
    DVWrittenLog::take();
}

void tst_Network::cleanup()
{
    DVHttpTransport::shutDown(1000);
    DVServerUrl::setServers({});
    DVDevice::setOverride({});
    DVFolders::setDocuments({});
}

void tst_Network::userAgentNamesDeviceAndSystem()
{
    utsname machine = {};
    uname(&machine);
    DVDevice::setOverride({.languages = {}, .locale = {}, .systemVersion = QStringLiteral("17.0")});
    QCOMPARE(DVNetwork::userAgent(),
             QStringLiteral("DvniOSSDK/1.4.1 (%1/iOS17.0)").arg(QString::fromUtf8(machine.machine)));
}

void tst_Network::parameters_data()
{
    QTest::addColumn<QVariantMap>("parameters");
    QTest::addColumn<QString>("text");
    QTest::newRow("none") << QVariantMap() << QString();
    QTest::newRow("a blank and an ampersand") << QVariantMap{{u"a"_qs, u"x y&z"_qs}} << u"a=x%20y%26z"_qs;
    QTest::newRow("two, in the order of the keys")
        << QVariantMap{{u"b"_qs, u"2"_qs}, {u"a"_qs, u"1"_qs}} << u"a=1&b=2"_qs;
    QTest::newRow("every character of the escape set")
        << QVariantMap{{u"a"_qs, u"!*'\"();:@&=+$,/?%#[] "_qs}}
        << u"a=%21%2A%27%22%28%29%3B%3A%40%26%3D%2B%24%2C%2F%3F%25%23%5B%5D%20"_qs;
    QTest::newRow("what is never legal")
        << QVariantMap{{u"a"_qs, u"<>{}|\\^`\n"_qs}} << u"a=%3C%3E%7B%7D%7C%5C%5E%60%0A"_qs;
    QTest::newRow("what needs no escape") << QVariantMap{{u"a"_qs, u"Az09-._~"_qs}} << u"a=Az09-._~"_qs;
    QTest::newRow("beyond ASCII, as UTF-8")
        << QVariantMap{{u"a"_qs, u"é\U0001F600"_qs}} << u"a=%C3%A9%F0%9F%98%80"_qs;
    QTest::newRow("an empty value") << QVariantMap{{u"a"_qs, QString()}} << u"a="_qs;
    QTest::newRow("a number") << QVariantMap{{u"a"_qs, 7}} << u"a=7"_qs;
    QTest::newRow("keys are not escaped") << QVariantMap{{u"a[0]"_qs, u"1"_qs}} << u"a[0]=1"_qs;
}

void tst_Network::parameters()
{
    QFETCH(QVariantMap, parameters);
    QFETCH(QString, text);
    QCOMPARE(DVNetwork::makeParamsStringsWithDict(parameters), text);
    QCOMPARE(DVNetwork::makeParamsStringsWithDict(parameters).isNull(), text.isNull());
}

void tst_Network::getRequests_data()
{
    QTest::addColumn<QVariantMap>("parameters");
    QTest::addColumn<QString>("query"); // as the server gets it; null: none
    QTest::newRow("no parameters") << QVariantMap() << QString();
    QTest::newRow("one") << QVariantMap{{u"a"_qs, u"1"_qs}} << u"a=1"_qs;
    QTest::newRow("a raw ampersand and equals sign") << QVariantMap{{u"a"_qs, u"x&b=y"_qs}} << u"a=x&b=y"_qs;
    QTest::newRow("a blank must be legal on the wire") << QVariantMap{{u"a"_qs, u"x y"_qs}} << u"a=x%20y"_qs;
    QTest::newRow("a plus stays one") << QVariantMap{{u"a"_qs, u"1+1"_qs}} << u"a=1+1"_qs;
    QTest::newRow("a line break cannot end the request line")
        << QVariantMap{{u"a"_qs, u"1\r\nX: y"_qs}} << u"a=1%0D%0AX:%20y"_qs;
}

void tst_Network::getRequests()
{
    QFETCH(QVariantMap, parameters);
    QFETCH(QString, query);
    const DVHttpRequest request =
        DVNetwork::getRequestForServer(DVServerApi, QStringLiteral("/p"), parameters);
    QCOMPARE(request.method, QByteArray("GET"));
    QCOMPARE(request.request.url().adjusted(QUrl::RemoveQuery).toString(),
             QString(DVServerUrl::baseUrlForServer(DVServerApi) + QStringLiteral("/p")));
    QCOMPARE(request.request.url().hasQuery(), !query.isNull());
    QCOMPARE(request.request.url().query(QUrl::FullyEncoded), query);
    QCOMPARE(request.request.rawHeader("User-Agent"), DVNetwork::userAgent().toUtf8());
    QCOMPARE(request.request.rawHeaderList().size(), 1);
}

void tst_Network::postRequests_data()
{
    QTest::addColumn<bool>("form");
    QTest::addColumn<QVariantMap>("parameters");
    QTest::addColumn<QByteArray>("type");
    QTest::addColumn<QByteArray>("body");
    const QByteArray formType = "application/x-www-form-urlencoded";
    const QByteArray jsonType = "application/json;charset=UTF-8";
    const QVariantMap nested{{u"a"_qs, QVariantList{1, u"é"_qs, true}}};
    QTest::newRow("form") << true << QVariantMap{{u"a"_qs, u"x y&z"_qs}} << formType
                          << QByteArray("a=x%20y%26z");
    QTest::newRow("form, empty") << true << QVariantMap() << formType << QByteArray();
    QTest::newRow("JSON") << false << nested << jsonType << QByteArray("{\"a\":[1,\"\xc3\xa9\",true]}");
    QTest::newRow("JSON, empty") << false << QVariantMap() << jsonType << QByteArray();
}

void tst_Network::postRequests()
{
    QFETCH(bool, form);
    QFETCH(QVariantMap, parameters);
    QFETCH(QByteArray, type);
    QFETCH(QByteArray, body);
    const DVHttpRequest request =
        DVNetwork::postRequestForServer(DVServerSso, form, QStringLiteral("/p"), parameters);
    QCOMPARE(request.method, QByteArray("POST"));
    QCOMPARE(request.request.url().toString(),
             QString(DVServerUrl::baseUrlForServer(DVServerSso) + QStringLiteral("/p")));
    QCOMPARE(request.request.rawHeader("Accept"), QByteArray("application/json;charset=UTF-8"));
    QCOMPARE(request.request.rawHeader("Content-Type"), type);
    QCOMPARE(request.request.rawHeader("User-Agent"), DVNetwork::userAgent().toUtf8());
    QCOMPARE(request.body, body);
}

void tst_Network::successStatuses()
{
    for (const int code : {200, 204, 304, 399})
        QVERIFY(DVNetwork::isSuccessStatusCode(code));
    for (const int code : {-200, 0, 199, 400, 500})
        QVERIFY(!DVNetwork::isSuccessStatusCode(code));
}

void tst_Network::errorsFromJson_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("domain"); // null: no error
    QTest::addColumn<QString>("description");
    const auto row = [](const char *name, const char *json, const char *domain, const char *description) {
        QTest::newRow(name) << QByteArray(json) << QString::fromLatin1(domain)
                            << QString::fromLatin1(description);
    };
    row("a list of two errors", R"({"response":{"errors":[{},{}],"code":"X"}})", "dorvane.SDK.server",
        "2 errors");
    row("one error", R"({"response":{"errors":["a"]}})", "dorvane.SDK.server", "1 errors");
    row("an empty list", R"({"response":{"errors":[],"code":"VALIDATION_ERROR"}})", "dorvane.API",
        "VALIDATION_ERROR");
    row("no list", R"({"response":{"code":"GENERAL_ERROR"}})", "dorvane.API", "GENERAL_ERROR");
    row("errors that are no list", R"({"response":{"errors":"two","code":"X"}})", "dorvane.API", "X");
    row("a code that is a number", R"({"response":{"code":42}})", "dorvane.API", "42");
    row("a response without a code", R"({"response":{}})", "dorvane.API", "Server error");
    row("a response that is no object", R"({"response":7})", "dorvane.API", "Server error");
    row("an object without a response", R"({"error":"x"})", "dorvane.API", "Server error");
    row("an array", R"([1])", nullptr, nullptr);
    row("nothing", "", "dorvane.API", "Server error");
}

void tst_Network::errorsFromJson()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, domain);
    QFETCH(QString, description);
    const DVErrorOr error = DVNetwork::errorFromJson(jsonFrom(json), 500);
    QCOMPARE(error.has_value(), !domain.isNull());
    if (error)
        QCOMPARE(*error, (DVError{domain, 500, description}));
}

void tst_Network::jsonAnswers_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("domain"); // null: no error
    QTest::addColumn<bool>("hasJson");
    const auto row = [](const char *name, int status, const QByteArray &body, const char *domain,
                        bool hasJson) {
        QTest::newRow(name) << status << body << QString::fromLatin1(domain) << hasJson;
    };
    row("an object", 200, R"({"a":1})", nullptr, true);
    row("an array", 200, "[1]", nullptr, true);
    row("an empty answer", 200, "", nullptr, false);
    row("no JSON", 200, "<html>", "dorvane.SDK", false);
    row("cut off JSON", 200, R"({"a":)", "dorvane.SDK", false);
    row("JSON that is nested too deeply", 200, QByteArray(100000, '['), "dorvane.SDK", false);
    row("invalid UTF-8", 200, "{\"a\":\"\xff\xfe\"}", "dorvane.SDK", false);
    row("a failure with an array is none", 404, "[]", nullptr, true);
    row("a failure with an empty answer", 503, "", "dorvane.API", false);
    row("a failure with a response", 500, R"({"response":{"code":"X"}})", "dorvane.API", true);
    row("a failure without JSON: the decoding error", 500, "<html>", "dorvane.SDK", false);
    row("a redirect to nowhere counts as success", 304, "", nullptr, false);
}

void tst_Network::jsonAnswers()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, domain);
    QFETCH(bool, hasJson);
    DVFaultServer server;
    server.enqueue(Answer::of(status, body));
    int calls = 0;
    DVErrorOr error;
    QJsonValue json;
    DVNetwork::getUrl(server.url(), [&](const DVErrorOr &withError, const QJsonValue &withJson) {
        ++calls;
        error = withError;
        json = withJson;
    });
    QCOMPARE(calls, 0);
    QTRY_COMPARE(calls, 1);
    QCOMPARE(error ? error->domain : QString(), domain);
    if (domain == u"dorvane.API")
        QCOMPARE(error->code, status);
    QCOMPARE(!json.isUndefined(), hasJson);
    if (hasJson)
        QCOMPARE(json, jsonFrom(body));
}

void tst_Network::brokenConnection()
{
    DVFaultServer server;
    const QString url = server.url();
    server.stopListening();
    DVErrorOr error;
    QJsonValue json;
    DVNetwork::getUrl(url, [&](const DVErrorOr &withError, const QJsonValue &withJson) {
        error = withError;
        json = withJson;
    });
    QTRY_VERIFY(error);
    QCOMPARE(error->domain, QStringLiteral("dorvane.network"));
    QCOMPARE(error->code, int(QNetworkReply::ConnectionRefusedError));
    QVERIFY(json.isUndefined());
}

void tst_Network::unknownServerFailsAsAConnectionDoes()
{
    DVErrorOr error;
    DVNetwork::postPath(QStringLiteral("/p"), true, 9, {},
                        [&](const DVErrorOr &withError, const QJsonValue &) { error = withError; });
    QTRY_VERIFY(error);
    QCOMPARE(error->domain, QStringLiteral("dorvane.network"));
}

void tst_Network::getUrlAndPostPathOnTheWire()
{
    DVFaultServer server;
    server.setHandler([](const DVFaultServer::Request &) { return Answer::of(200, "{}"); });
    DVServerUrl::setServers({{QStringLiteral("delivery"), server.url()}});
    int completed = 0;
    const auto count = [&](const DVErrorOr &error, const QJsonValue &) { completed += error ? 100 : 1; };
    DVNetwork::getUrl(server.url(QStringLiteral("/get?x=1")), count);
    QTRY_COMPARE(completed, 1);
    DVNetwork::postPath(QStringLiteral("/track"), true, DVServerDelivery, {{u"data"_qs, u"a+b/c="_qs}},
                        count);
    QTRY_COMPARE(completed, 2);
    DVNetwork::postPath(QStringLiteral("/empty"), true, DVServerDelivery, {},
                        {}); // nobody asks for the answer
    QVERIFY(server.waitForRequests(3));

    const auto requests = server.requests();
    QCOMPARE(requests.at(0).method + ' ' + requests.at(0).target, QByteArray("GET /get?x=1"));
    QCOMPARE(requests.at(0).header("Accept"), QByteArray("application/json"));
    QCOMPARE(requests.at(0).header("Content-Type"), QByteArray("application/json"));
    QCOMPARE(requests.at(1).method + ' ' + requests.at(1).target, QByteArray("POST /track"));
    QCOMPARE(requests.at(1).body, QByteArray("data=a%2Bb%2Fc%3D"));
    QCOMPARE(requests.at(1).header("User-Agent"), DVNetwork::userAgent().toUtf8());
    QCOMPARE(requests.at(2).header("Content-Length"), QByteArray("0"));
}

void tst_Network::postThatBecameAGetIsNotDelivered()
{
    DVFaultServer server;
    server.setHandler([](const DVFaultServer::Request &request) {
        return request.target == "/track" ? Answer::of(302, {}, {{"Location", "/welcome"}})
                                          : Answer::of(200, "{}");
    });
    DVServerUrl::setServers({{QStringLiteral("delivery"), server.url()}});
    DVErrorOr error;
    DVNetwork::postPath(QStringLiteral("/track"), true, DVServerDelivery, {{u"data"_qs, u"x"_qs}},
                        [&](const DVErrorOr &withError, const QJsonValue &) { error = withError; });
    QTRY_VERIFY(error);
    QCOMPARE(*error, (DVError{QStringLiteral("dorvane.API"), 200,
                              QStringLiteral("The request was redirected and not delivered")}));
}

void tst_Network::dumps_data()
{
    QTest::addColumn<bool>("debug");
    QTest::addColumn<bool>("log");
    QTest::addColumn<bool>("post");
    QTest::addColumn<bool>("fails");
    QTest::addColumn<QString>("text"); // null: nothing is written
    const QString getHead = u"\n-- Dorvane Network Request --\nGET https://a.test/p?x=1\n\n"
                            "{\"User-Agent\":\"me\"}\n\n\n----\n"_qs;
    QTest::newRow("debug: a GET") << true << true << false << false
                                  << getHead + u"Response [200]\nJSON: {\"b\":1}\n----"_qs;
    QTest::newRow("debug: a GET that failed")
        << true << false << false << true
        << getHead + u"Response [200]\nError: broken\nJSON: {\"b\":1}\n----"_qs;
    QTest::newRow("debug: a POST") << true << true << true << false
                                   << u"\n-- Dorvane Network Request --\nPOST https://a.test/p?x=1\n\n"
                                      "{\"User-Agent\":\"me\"}\n\nthe body\n----\nResponse [200]\nJSON: "
                                      "{\"b\":1}\n----"_qs;
    QTest::newRow("log: success says nothing") << false << true << false << false << QString();
    QTest::newRow("log: a failure is one line")
        << false << true << true << true << u"[JN] POST https://a.test/p?x=1 => 200 broken"_qs;
    QTest::newRow("off: nothing") << false << false << false << true << QString();
}

void tst_Network::dumps()
{
    QFETCH(bool, debug);
    QFETCH(bool, log);
    QFETCH(bool, post);
    QFETCH(bool, fails);
    QFETCH(QString, text);
    DVState::shared().debug = debug;
    DVState::shared().log = log;
    DVHttpRequest request;
    request.method = post ? "POST" : "GET";
    request.body = "the body";
    request.request.setUrl(QUrl(QStringLiteral("https://a.test/p?x=1")));
    request.request.setRawHeader("User-Agent", "me");
    DVHttpResponse response;
    response.statusCode = 200;
    DVNetwork::debugRequest(request, response, fails ? failure("broken") : DVErrorOr(), jsonFrom("{\"b\":1}"),
                            {});
    QCOMPARE(DVWrittenLog::take(), text.isNull() ? QStringList() : QStringList(text));
}

void tst_Network::failedRequestIsRecorded()
{
    DVFaultServer server; // where the events would go; it answers 404, so they stay in the file
    DVServerUrl::setServers({{QStringLiteral("delivery"), server.url()}});
    DVState::shared().analyticsEnabled = true;
    DVHttpRequest request;
    request.request.setUrl(QUrl(QStringLiteral("https://a.test/p")));
    DVHttpResponse response;
    response.statusCode = 503;
    DVNetwork::debugRequest(request, response, failure("broken"), {}, {});
    const QJsonObject event = recordedEvents().first().toObject();
    QCOMPARE(event.value(u"event").toString(), QStringLiteral("Request failed"));
    const QJsonObject properties = event.value(u"properties").toObject();
    QCOMPARE(properties.value(u"Error").toString(), QStringLiteral("broken"));
    QCOMPARE(properties.value(u"URL").toString(), QStringLiteral("https://a.test/p"));
    QCOMPARE(properties.value(u"Method").toString(), QStringLiteral("GET"));
    QCOMPARE(properties.value(u"Code").toInt(), 503);
}

void tst_Network::secretsStayOutOfTheLog()
{
    DVState::shared().debug = true;
    DVState::shared().log = true;
    DVHttpRequest request;
    request.method = "POST";
    request.request.setUrl(
        QUrl(QStringLiteral("https://u:SECRET@a.test/p?access_token=SECRET&code=SECRET&x=1#SECRET")));
    request.request.setRawHeader("authorization", "Bearer SECRET");
    request.request.setRawHeader("Cookie", "id=SECRET");
    request.request.setRawHeader("X-API-Key", "SECRET");
    request.request.setRawHeader("Content-Type", "application/x-www-form-urlencoded");
    request.body = "data=SECRETSECRET&refresh_token=SECRET&grant_type=refresh_token";
    const QJsonValue answer = jsonFrom(R"({"access_token":"SECRET","a":[{"refresh_token":"SECRET","b":1}]})");
    DVNetwork::debugRequest(request, {}, {}, answer, {});
    request.request.setRawHeader("Content-Type", "application/json;charset=UTF-8");
    request.body = R"({"userIdentifier":"me","userSecret":"SECRET"})";
    DVNetwork::debugRequest(request, {}, {}, answer, {});
    request.body = R"({"userSecret":"SECRET",)";
    DVNetwork::debugRequest(request, {}, {}, answer, {});
    DVState::shared().debug = false;
    DVNetwork::debugRequest(request, {}, failure("broken"), answer, {});

    const QStringList texts = DVWrittenLog::take();
    QCOMPARE(texts.size(), 4);
    for (const QString &text : texts)
        QVERIFY2(!text.contains(u"SECRET"), qPrintable(text));
    // What is no secret is still there.
    QVERIFY(texts.at(0).contains(u"data=<12 characters>"));
    QVERIFY(texts.at(0).contains(u"grant_type=refresh_token"));
    QVERIFY(texts.at(0).contains(u"\"b\":1"));
    QVERIFY(texts.at(1).contains(u"\"userIdentifier\":\"me\""));
    QVERIFY(texts.at(2).contains(u"<23 bytes>"));
}

void tst_Network::writesFiles()
{
    DVState::shared().debug = true;
    const QString path = m_folder->filePath(QStringLiteral("a/b/file"));
    QVERIFY(!DVNetwork::writeData("hello", path));
    QCOMPARE(DVWrittenLog::take(), QStringList(QStringLiteral("Writing 5 bytes to %1").arg(path)));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("hello"));

    // A file stands where a folder would have to be: fails for every user, root included.
    const DVErrorOr error = DVNetwork::writeData("x", path + QStringLiteral("/c"));
    QVERIFY(error);
    QCOMPARE(error->domain, QStringLiteral("dorvane.file"));
    QCOMPARE(DVWrittenLog::take(), QStringList());
}

QTEST_GUILESS_MAIN(tst_Network)
#include "tst_network.moc"
