// Base URLs of the environments, and the servers that an application names itself.
#include "DVRows.h"
#include "DVServerUrl.h"

#include <QTest>
#include <QUrl>

class tst_ServerUrl : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup()
    {
        DVServerUrl::setServers({});
        DVServerUrl::setEnvironment(0);
    }

    void environmentsHaveHostsOfTheirOwn();
    void unknownEnvironmentOrServer();
    void namedServers_data();
    void namedServers();
    void oneBadEntryChangesNothing();
    void absentEntriesKeepTheDeployment();
};

void tst_ServerUrl::environmentsHaveHostsOfTheirOwn()
{
    QSet<QString> hosts;
    for (const int environment : {0, 1}) {
        DVServerUrl::setEnvironment(environment);
        QCOMPARE(dorvaneEnvironment, environment);
        for (const int server : {DVServerApi, DVServerSso, DVServerDelivery, DVServerDeliveryCdn}) {
            const QUrl url(DVServerUrl::baseUrlForServer(server));
            QCOMPARE(url.scheme(), u"https"_qs);
            QCOMPARE(url.path(), server == DVServerDeliveryCdn ? u"/projects"_qs : QString());
            hosts.insert(url.host());
        }
    }
    QCOMPARE(hosts.size(), 8);
}

void tst_ServerUrl::unknownEnvironmentOrServer()
{
    QCOMPARE(DVServerUrl::baseUrlForServer(DVServerNone), u""_qs);
    QVERIFY(!DVServerUrl::baseUrlForServer(DVServerNone).isNull());
    for (const int server : {-1, 5, INT_MAX, INT_MIN})
        QVERIFY(DVServerUrl::baseUrlForServer(server).isNull());
    QVERIFY(DVServerUrl::setServers({{u"api"_qs, u"https://a.test"_qs}}).isNull());
    for (const int environment : {-1, 2, INT_MAX}) {
        DVServerUrl::setEnvironment(environment);
        for (int server = 0; server <= 4; ++server)
            QVERIFY(DVServerUrl::baseUrlForServer(server).isNull());
    }
}

void tst_ServerUrl::namedServers_data()
{
    // base: null: refused; said: what the caller may log then
    const DVRows<QVariant, QString, QString> table("entry", "base", "said");
    const auto row = [&table](const char *name, const char *entry, const char *base = nullptr,
                              const char *said = nullptr) {
        table(name, QString::fromLatin1(entry), QString::fromLatin1(base),
              QString::fromLatin1(said ? said : entry));
    };
    row("https", "https://a.test", "https://a.test");
    row("a port and a path", "https://a.test:8443/b/c", "https://a.test:8443/b/c");
    row("a slash at the end goes", "https://a.test/b/", "https://a.test/b");
    row("http on 127.0.0.1", "http://127.0.0.1:8080", "http://127.0.0.1:8080");
    row("http elsewhere in 127/8", "http://127.255.0.9:80", "http://127.255.0.9:80");
    row("http on [::1]", "http://[::1]:8080/x", "http://[::1]:8080/x");
    row("http on localhost", "http://localhost", "http://localhost");
    row("capitals", "HTTP://LOCALHOST:1", "http://localhost:1");

    row("http elsewhere", "http://a.test");
    row("a name that begins like loopback", "http://127.0.0.1.a.test");
    row("a name that begins with localhost", "http://localhost.a.test");
    row("loopback as a user name", "http://127.0.0.1@a.test", nullptr, "http://<redacted>@a.test");
    row("a user name", "https://me:secret@a.test", nullptr, "https://<redacted>@a.test");
    row("a password that is not encoded", "https://me:a/b#c@d@a.test/x", nullptr,
        "https://<redacted>@a.test/x");
    row("a password without a scheme", "me:secret@a.test//x", nullptr, "<redacted>@a.test//x");
    row("a token in a query", "https://a.test/?token=abc", nullptr, "https://a.test/?token=<redacted>");
    row("another address", "http://128.0.0.1");
    row("all addresses", "http://0.0.0.0:80");
    row("another scheme", "ftp://127.0.0.1");
    row("a file", "file:///tmp");
    row("no scheme", "a.test");
    row("no host", "https://");
    row("a query", "https://a.test/?x=1");
    row("a fragment", "https://a.test/#x");
    row("a line break", "https://a.test/\r\nX: 1");
    row("empty", "");
    table("a number", QVariant(7), {}, u"7"_qs);
    table("a list", QVariant(QVariantList{u"https://a.test"_qs}), {}, {});
    table("nothing", {}, {}, {});
}

void tst_ServerUrl::namedServers()
{
    QFETCH(QVariant, entry);
    QFETCH(QString, base);
    for (const auto &[server, key] :
         {std::pair(DVServerApi, "api"), std::pair(DVServerSso, "sso"),
          std::pair(DVServerDelivery, "delivery"), std::pair(DVServerDeliveryCdn, "deliveryCdn")}) {
        DVServerUrl::setServers({});
        const QString before = DVServerUrl::baseUrlForServer(server);
        const QString refused = DVServerUrl::setServers({{QString::fromLatin1(key), entry}});
        QCOMPARE(refused.isNull(), !base.isNull());
        if (!refused.isNull())
            QTEST(refused, "said");
        QCOMPARE(DVServerUrl::baseUrlForServer(server), base.isNull() ? before : base);
    }
}

void tst_ServerUrl::oneBadEntryChangesNothing()
{
    QVERIFY(DVServerUrl::setServers({{u"api"_qs, u"https://first.test"_qs}}).isNull());
    QCOMPARE(DVServerUrl::setServers(
                 {{u"api"_qs, u"https://second.test"_qs}, {u"sso"_qs, u"http://third.test"_qs}}),
             u"http://third.test"_qs);
    QCOMPARE(DVServerUrl::baseUrlForServer(DVServerApi), u"https://first.test"_qs);
}

void tst_ServerUrl::absentEntriesKeepTheDeployment()
{
    const QString api = DVServerUrl::baseUrlForServer(DVServerApi);
    QVERIFY(DVServerUrl::setServers({{u"sso"_qs, u"https://a.test"_qs}, {u"else"_qs, 1}}).isNull());
    QCOMPARE(DVServerUrl::baseUrlForServer(DVServerApi), api);
    QCOMPARE(DVServerUrl::baseUrlForServer(DVServerSso), u"https://a.test"_qs);
    QVERIFY(DVServerUrl::setServers({}).isNull());
    QVERIFY(DVServerUrl::baseUrlForServer(DVServerSso) != u"https://a.test"_qs);
}

QTEST_GUILESS_MAIN(tst_ServerUrl)
#include "tst_serverurl.moc"
