// Reference peer for the binary save form: the runtime's own binary formatter reads and writes the
// same two record classes as the game. Values travel as a line dump so both sides compare exactly:
//   retries N | ModeName HEX | createdAt HEX | updatedAt HEX | collectedCoins N | isThisModeLocked 0/1
//   level LOCKED COINS TIMEBITS STARS        (STARS as a string of 0/1, TIMEBITS the float's bits in hex)
// Strings are hex of their UTF-8 bytes ("-" for null), so any text survives the trip.
//   mono StrideKit.exe write DUMP OUT    writes the record of DUMP as a binary stream
//   mono StrideKit.exe read IN           prints the dump of the record read from IN
using System;
using System.Collections.Generic;
using System.IO;
using System.Reflection;
using System.Runtime.Serialization.Formatters.Binary;
using System.Text;

[assembly: AssemblyVersion("1.0.0.0")]

namespace KESTRELBAY.StrideKit {

[Serializable]
public class LevelData {
    public bool locked;
    public int coins;
    public float time;
    public bool[] stars = new bool[3];
}

[Serializable]
public class GameData {
    public int retries;
    public LevelData[] levels;
    public string ModeName;
    public string createdAt;
    public string updatedAt;
    public int collectedCoins;
    public bool isThisModeLocked;
}

public static class Peer {
    static string Hex(string s) {
        if (s == null) return "-";
        var sb = new StringBuilder();
        foreach (byte b in Encoding.UTF8.GetBytes(s)) sb.Append(b.ToString("x2"));
        return sb.Length == 0 ? "\"\"" : sb.ToString();
    }

    static string Unhex(string h) {
        if (h == "-") return null;
        if (h == "\"\"") return "";
        var bytes = new byte[h.Length / 2];
        for (int i = 0; i < bytes.Length; ++i) bytes[i] = Convert.ToByte(h.Substring(2 * i, 2), 16);
        return Encoding.UTF8.GetString(bytes);
    }

    static string Bits(float f) {
        return BitConverter.ToUInt32(BitConverter.GetBytes(f), 0).ToString("x8");
    }

    static float FromBits(string h) {
        return BitConverter.ToSingle(BitConverter.GetBytes(Convert.ToUInt32(h, 16)), 0);
    }

    static void Dump(GameData d, TextWriter w) {
        w.WriteLine("retries " + d.retries);
        w.WriteLine("ModeName " + Hex(d.ModeName));
        w.WriteLine("createdAt " + Hex(d.createdAt));
        w.WriteLine("updatedAt " + Hex(d.updatedAt));
        w.WriteLine("collectedCoins " + d.collectedCoins);
        w.WriteLine("isThisModeLocked " + (d.isThisModeLocked ? 1 : 0));
        if (d.levels == null) { w.WriteLine("levels -"); return; }
        foreach (LevelData l in d.levels) {
            var stars = new StringBuilder();
            foreach (bool s in l.stars) stars.Append(s ? '1' : '0');
            w.WriteLine("level " + (l.locked ? 1 : 0) + " " + l.coins + " " + Bits(l.time) + " " + stars);
        }
    }

    static GameData Parse(string[] lines) {
        var d = new GameData();
        var levels = new List<LevelData>();
        foreach (string line in lines) {
            string[] p = line.Trim().Split(' ');
            if (p.Length < 2) continue;
            switch (p[0]) {
                case "retries": d.retries = int.Parse(p[1]); break;
                case "ModeName": d.ModeName = Unhex(p[1]); break;
                case "createdAt": d.createdAt = Unhex(p[1]); break;
                case "updatedAt": d.updatedAt = Unhex(p[1]); break;
                case "collectedCoins": d.collectedCoins = int.Parse(p[1]); break;
                case "isThisModeLocked": d.isThisModeLocked = p[1] == "1"; break;
                case "level":
                    var l = new LevelData { locked = p[1] == "1", coins = int.Parse(p[2]), time = FromBits(p[3]) };
                    l.stars = new bool[p[4].Length];
                    for (int i = 0; i < p[4].Length; ++i) l.stars[i] = p[4][i] == '1';
                    levels.Add(l);
                    break;
            }
        }
        d.levels = levels.ToArray();
        return d;
    }

    public static int Main(string[] args) {
        var formatter = new BinaryFormatter();
        if (args.Length == 3 && args[0] == "write") {
            GameData d = Parse(File.ReadAllLines(args[1]));
            using (var f = File.Create(args[2])) formatter.Serialize(f, d);
            return 0;
        }
        if (args.Length == 2 && args[0] == "read") {
            object o;
            using (var f = File.OpenRead(args[1])) o = formatter.Deserialize(f);
            var d = o as GameData;
            if (d == null) { Console.Error.WriteLine("root is " + (o == null ? "null" : o.GetType().FullName)); return 1; }
            Dump(d, Console.Out);
            return 0;
        }
        Console.Error.WriteLine("usage: StrideKit.exe write DUMP OUT | read IN");
        return 2;
    }
}

}  // namespace KESTRELBAY.StrideKit
