/*
 * Tests the network helpers on fixed inputs. HostFromLink and smb_Url_Link split a backslash path
 * into server and rest, logging each call. Host2IP and Get_Local_IP are served by a fake host
 * installed per test and cleared in cleanup, apart from a dotted address and the
 * QARN_TEST_LOCAL_IP override. mapToNetworkPath turns a local path into a network path using a
 * mount table passed in as text, so the machine's own mounts never play a part.
 */
#include "net_helpers.h"
#include "protocol_fixtures.h"
#include "share_path.h"

#include <QCoreApplication>
#include <QTest>

using namespace Qt::StringLiterals;

class TestNetHelpers : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cleanup() { platform::setNetworkHost(nullptr); }

    void networkPathParts_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("rest");
        QTest::newRow("file on a share") << uR"(\\NAS\Movies\Film.mkv)"_s << u"NAS"_s << uR"(Movies\Film.mkv)"_s;
        QTest::newRow("server and nothing more") << uR"(\\NAS\)"_s << u"NAS"_s << QString();
        // Without a backslash after the server name, neither a server nor a rest is found.
        QTest::newRow("no backslash after the server") << uR"(\\NAS)"_s << QString() << QString();
        // The double backslash is found inside the path too, not only at its start.
        QTest::newRow("double backslash inside") << uR"(X:\\NAS\Movies\a.mkv)"_s << u"NAS"_s << uR"(Movies\a.mkv)"_s;
        // With three backslashes the server comes out empty and the rest starts after the third.
        QTest::newRow("three backslashes") << uR"(\\\NAS\a.mkv)"_s << QString() << uR"(NAS\a.mkv)"_s;
        QTest::newRow("local path") << uR"(C:\Movies\a.mkv)"_s << QString() << QString();
        QTest::newRow("empty") << QString() << QString() << QString();
    }
    void networkPathParts() {
        QFETCH(QString, path);
        QFETCH(QString, server);
        QFETCH(QString, rest);
        LogCapture log;
        QCOMPARE(HostFromLink(path), server);
        QCOMPARE(smb_Url_Link(path), rest);
        // Each call logs its name and the path once, in the order of the calls.
        QCOMPARE(log.lines, QStringList({u"HostFromLink: "_s + path, u"smb_Url_Link: "_s + path}));
    }

    void hostToAddress() {
        // The fake records every name it is asked for in `asked`, so a lookup that was never made
        // can be proven.
        auto host = FakeNetworkHost::install();
        host->names.insert(u"NAS"_s, u"192.168.1.5"_s);
        LogCapture log;
        QCOMPARE(Host2IP(u"NAS"_s), u"192.168.1.5"_s);
        QCOMPARE(Host2IP(u"no-such-host"_s), QString());
        // 256 characters, refused without reaching the fake.
        const QString tooLong(256, u'a');
        QCOMPARE(Host2IP(tooLong), QString());
        // A name longer than the lookup takes is never looked up; every call is logged.
        QCOMPARE(host->asked, QStringList({u"NAS"_s, u"no-such-host"_s}));
        QCOMPARE(log.lines, QStringList({u"Host2IP: NAS"_s, u"Host2IP: no-such-host"_s, u"Host2IP: "_s + tooLong}));
    }

    // The real service answers a dotted address itself, without a resolver.
    void dottedAddressNeedsNoLookup() { QCOMPARE(Host2IP(u"192.168.1.5"_s), u"192.168.1.5"_s); }

    void localAddress() {
        auto host = FakeNetworkHost::install();
        // A fake without a local address gives an empty string.
        QCOMPARE(Get_Local_IP(), QString());
        host->localAddress = u"10.1.2.3"_s;
        QCOMPARE(Get_Local_IP(), u"10.1.2.3"_s);
    }

    // Tests and the demo name a loopback address for a separate process;
    // anything else in the variable gives no address at all.
    void localAddressForTests_data() {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<QString>("address");
        QTest::newRow("loopback") << QByteArray("127.0.0.1") << u"127.0.0.1"_s;
        QTest::newRow("other loopback") << QByteArray("127.0.0.9") << u"127.0.0.9"_s;
        QTest::newRow("not loopback") << QByteArray("10.0.0.1") << QString();
        QTest::newRow("no address") << QByteArray("here") << QString();
    }
    void localAddressForTests() {
        QFETCH(QByteArray, value);
        QFETCH(QString, address);
        // Set only around the call and removed before the check, so no value reaches another row
        // or test.
        qputenv("QARN_TEST_LOCAL_IP", value);
        const QString local = Get_Local_IP();
        qunsetenv("QARN_TEST_LOCAL_IP");
        QCOMPARE(local, address);
    }

    void sharePath_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("mapped");
        QTest::newRow("under a CIFS mount") << u"/mnt/movies/Action/Film.mkv"_s << uR"(\\nas\movies\Action\Film.mkv)"_s;
        QTest::newRow("the mount point itself") << u"/mnt/movies"_s << uR"(\\nas\movies)"_s;
        // The mount table writes a blank as \040; it is decoded before matching and in the result.
        QTest::newRow("escaped blank in the mount table")
            << u"/media/my films/a b.mkv"_s << uR"(\\server\my films\a b.mkv)"_s;
        // A share of a sub folder keeps its inner path, and the trailing slash of the source is
        // dropped.
        QTest::newRow("mount of a sub folder") << u"/srv/music/x.flac"_s << uR"(\\nas2\media\audio\x.flac)"_s;
        // /mnt/movies/kids lies inside /mnt/movies; the longer mount point decides.
        QTest::newRow("innermost mount wins") << u"/mnt/movies/kids/a.mkv"_s << uR"(\\kidsbox\cartoons\a.mkv)"_s;
        // The path is tidied, removing "//" and "..", before it is matched.
        QTest::newRow("untidy path") << u"/mnt/movies//Action/../b.mkv"_s << uR"(\\nas\movies\b.mkv)"_s;
        // A mount point matches only up to a path separator, not as a bare text prefix.
        QTest::newRow("name that only starts like a mount") << u"/mnt/movies2/a.mkv"_s << u"/mnt/movies2/a.mkv"_s;
        // Under a GVFS FUSE mount, server and share come from the folder name.
        QTest::newRow("GVFS share") << u"/run/user/1000/gvfs/smb-share:server=nas,share=movies/Action/Film.mkv"_s
                                    << uR"(\\nas\movies\Action\Film.mkv)"_s;
        // The share's %20 is decoded, and the domain and user keys are skipped.
        QTest::newRow("GVFS with user and escapes")
            << u"/home/me/.gvfs/smb-share:domain=HOME,server=nas,share=my%20films,user=me/a.mkv"_s
            << uR"(\\nas\my films\a.mkv)"_s;
        // The same folder name outside a GVFS mount point from the table is left as it is.
        QTest::newRow("a plain folder named like a GVFS share")
            << u"/home/me/gvfs/smb-share:server=nas,share=movies/a.mkv"_s
            << u"/home/me/gvfs/smb-share:server=nas,share=movies/a.mkv"_s;
        QTest::newRow("GVFS without a share") << u"/run/user/1000/gvfs/smb-share:server=nas/a.mkv"_s
                                              << u"/run/user/1000/gvfs/smb-share:server=nas/a.mkv"_s;
        QTest::newRow("local disk") << u"/home/me/Videos/a.mkv"_s << u"/home/me/Videos/a.mkv"_s;
        // An NFS mount is not mapped; only the CIFS and SMB3 mounts above are.
        QTest::newRow("NFS mount") << u"/mnt/nfs/a.mkv"_s << u"/mnt/nfs/a.mkv"_s;
        QTest::newRow("already a network path") << uR"(\\nas\movies\a.mkv)"_s << uR"(\\nas\movies\a.mkv)"_s;
    }
    void sharePath() {
        QFETCH(QString, path);
        QFETCH(QString, mapped);
        // A table in /proc/mounts form, holding two GVFS FUSE mounts, CIFS and SMB3 shares, an NFS
        // export and local file systems.
        const QByteArray mounts =
            "sysfs /sys sysfs rw,nosuid,nodev,noexec,relatime 0 0\n"
            "/dev/sda1 / ext4 rw,relatime 0 0\n"
            "//nas/movies /mnt/movies cifs rw,relatime,vers=3.0,cache=strict,username=me 0 0\n"
            "//kidsbox/cartoons /mnt/movies/kids smb3 rw,relatime 0 0\n"
            "//server/my\\040films /media/my\\040films cifs rw 0 0\n"
            "//nas2/media/audio/ /srv/music cifs rw 0 0\n"
            "nas:/export /mnt/nfs nfs4 rw 0 0\n"
            "gvfsd-fuse /run/user/1000/gvfs fuse.gvfsd-fuse rw,nosuid,nodev,relatime,user_id=1000,group_id=1000 0 0\n"
            "gvfs-fuse-daemon /home/me/.gvfs fuse.gvfs-fuse-daemon rw,nosuid,nodev,user_id=1000,group_id=1000 0 0\n";
        QCOMPARE(platform::mapToNetworkPath(path, mounts), mapped);
    }
};

QTEST_GUILESS_MAIN(TestNetHelpers)
#include "tst_net_helpers.moc"
