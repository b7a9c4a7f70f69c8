#pragma once
// A PostgreSQL server of its own for tests and benchmarks: a cluster made by
// initdb in a temporary folder, run by pg_ctl on a free port, removed at the
// end. Needs Debian's postgresql package (its binaries in PG_BIN_DIR).
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "board/TempFiles.h"

namespace BoardTest {

// A PostgreSQL cluster made by initdb and run by pg_ctl. PostgreSQL refuses
// to run as root, so under root the cluster belongs to "nobody".
class PostgresServer {
public:
    // Whether Debian's PostgreSQL server binaries are installed.
    static bool Available() { return std::filesystem::exists(BinDir() + "/initdb"); }
    static std::string BinDir() {
        const char* bin = std::getenv("PG_BIN_DIR");
        return bin ? bin : PG_BIN_DIR;
    }

    PostgresServer() : _dir(TempDir("pg")), _bin(BinDir()), _port(FreePort()) {
        Own();
        const std::string data = _dir + "/data";
        if (Run("initdb -D " + data + " -U board --auth=trust -E UTF8 --no-sync > " + _dir + "/initdb.log 2>&1") != 0)
            throw std::runtime_error("initdb failed: " + ReadFile(_dir + "/initdb.log"));
        Configure();
        Start();
    }
    // A streaming replica of `primary`, read-only, on a port of its own.
    explicit PostgresServer(const PostgresServer& primary) : _dir(TempDir("pg-replica")), _bin(BinDir()), _port(FreePort()) {
        Own();
        if (Run("pg_basebackup -h 127.0.0.1 -p " + std::to_string(primary._port) + " -U board -D " + _dir +
                "/data -R -X stream --checkpoint=fast > " + _dir + "/basebackup.log 2>&1") != 0)
            throw std::runtime_error("pg_basebackup failed: " + ReadFile(_dir + "/basebackup.log"));
        Configure();
        Start();
    }
    PostgresServer(PostgresServer&&) = delete;
    ~PostgresServer() {
        Run("pg_ctl -D " + _dir + "/data -m immediate -w stop > /dev/null 2>&1");
        std::error_code ignored;
        std::filesystem::remove_all(_dir, ignored);
    }

    void Start() {
        if (Run("pg_ctl -D " + _dir + "/data -l " + _dir + "/server.log -w -t 60 start > /dev/null 2>&1") != 0)
            throw std::runtime_error("PostgreSQL did not start: " + ReadFile(_dir + "/server.log"));
    }
    void Stop(const std::string& mode = "fast") { Run("pg_ctl -D " + _dir + "/data -m " + mode + " -w stop > /dev/null 2>&1"); }
    void Restart() { Run("pg_ctl -D " + _dir + "/data -m fast -w -t 60 restart -l " + _dir + "/server.log > /dev/null 2>&1"); }

    std::string Url(const std::string& database = "postgres") const {
        return "postgresql://board@127.0.0.1:" + std::to_string(_port) + "/" + database;
    }
    // A fresh, empty database for one test.
    std::string NewDatabase() {
        const std::string name = "t" + std::to_string(++_databases);
        if (Run("psql -q -h 127.0.0.1 -p " + std::to_string(_port) + " -U board -d postgres -c 'CREATE DATABASE " + name +
                "' > /dev/null 2>&1") != 0)
            throw std::runtime_error("cannot create database " + name);
        return Url(name);
    }

    // The one server of this test program, started at first use.
    static PostgresServer& Shared() {
        static PostgresServer server;
        return server;
    }

    int port() const { return _port; }

private:
    void Own() {
        if (geteuid() == 0) {
            _as = "runuser -u nobody -- ";
            Shell("chown -R nobody " + _dir);
        }
    }
    void Configure() {
        std::ofstream(_dir + "/data/postgresql.conf", std::ios::app)
            << "listen_addresses = '127.0.0.1'\nport = " << _port << "\nunix_socket_directories = '" << _dir
            << "'\nfsync = on\nmax_connections = 300\n";
    }
    int Run(const std::string& command) const { return Shell(_as + _bin + "/" + command); }

    std::string _dir, _bin, _as;
    int _port;
    int _databases = 0;
};

}  // namespace BoardTest
