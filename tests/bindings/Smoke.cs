// Calls a handful of exports through the generated C# declarations against
// the POSIX library: codecs, logging, the card reader (blocking and through
// a message window) on the simulator, and Request against the host
// simulator.  Prints one line per check; the exit code is the failures.
//   OLVEXCOMM_COM3: the reader simulator's line; OLVEX_SMOKE_HOST_PORT: the
//   host simulator's loopback port.
using System;
using System.Text;
using Olvex;

static class Smoke
{
    static int failures;

    static void Check(string name, bool ok, string detail)
    {
        Console.WriteLine((ok ? "ok   " : "FAIL ") + name + (ok ? "" : ": " + detail));
        if (!ok) failures++;
    }

    static int Main()
    {
        // Codecs.
        byte[] data = { 0x00, 0x1C, 0xAB, 0xFF };
        byte[] hex = new byte[2 * data.Length + 1];
        OlvexComm.Binary2HexFunction(data, data.Length, hex);
        string hexText = OlvexComm.Text(hex, 2 * data.Length);
        Check("Binary2HexFunction", hexText == "001CABFF", hexText);
        byte[] b64 = new byte[16];
        int n = OlvexComm.EncodingBase64(data, data.Length, b64);
        string b64Text = OlvexComm.Text(b64, n);
        Check("EncodingBase64", b64Text == "AByr/w==", b64Text + " (" + n + ")");
        byte[] back = new byte[8];
        byte[] b64Bytes = Encoding.ASCII.GetBytes(b64Text);
        int m = OlvexComm.DecodingBase64(b64Bytes, b64Bytes.Length, back);
        Check("DecodingBase64", m == 4 && back[2] == 0xAB && back[3] == 0xFF, "length " + m);

        // Logging on, into a folder of our own.
        Check("Logging", OlvexComm.Logging(1) == 1, "level");
        Check("ReaderLogPath", OlvexComm.ReaderLogPath("smoke-logs") == 0, "folder");

        // The card reader, blocking: 48 bytes of initialization data.
        Check("ReaderSerialPort", OlvexComm.ReaderSerialPort(3, 115200) == 0, "port");
        byte[] reply = new byte[4096];
        int r = OlvexComm.ReaderInitialization(reply, "26", "1");
        Check("ReaderInitialization", r == 48, "result " + r);

        // The same through a message window: the reply is posted.
        IntPtr window = OlvexComm.OlvexCreateWindow();
        int open = OlvexComm.ReaderAsyncOpen(window);
        Check("ReaderAsyncOpen", open == 0, "result " + open);
        int sent = OlvexComm.ReaderAsyncInitialization("26", "1");
        Check("ReaderAsyncInitialization", sent == 0, "result " + sent);
        OlvexMessage msg = new OlvexMessage();
        int got = OlvexComm.OlvexGetMessage(window, ref msg, 10000);
        Check("message OLVEX_MSG_READER_INIT",
              got == 1 && msg.message == OlvexComm.OLVEX_MSG_READER_INIT && msg.wParam.ToUInt64() == 48,
              "got " + got + ", message 0x" + msg.message.ToString("X") + ", wParam " + msg.wParam);
        Check("ReaderAsyncClose", OlvexComm.ReaderAsyncClose() == 0, "close");
        OlvexComm.OlvexDestroyWindow(window);

        // A plain approval through Request.
        int hostPort = int.Parse(Environment.GetEnvironmentVariable("OLVEX_SMOKE_HOST_PORT") ?? "0");
        string body = "\u0002NA0012345678\u0003";
        string telegram = body.Length.ToString("D4") + body;
        byte[] answer = new byte[OlvexComm.OLVEX_TELEGRAM_MAX];
        // Telegrams are bytes: control characters and code-page bytes pass unchanged.
        byte[] request = Encoding.ASCII.GetBytes(telegram);
        int a = OlvexComm.Request(answer, "127.0.0.1", hostPort, 2, request, request.Length, 10,
                                  OlvexComm.OLVEX_FLAG_PLAIN);
        string answerText = a > 0 ? OlvexComm.Text(answer, a) : "";
        Check("Request", a > 0 && answerText.Contains("APPROVED"), "result " + a + " " + answerText);

        Console.WriteLine("csharp: " + (failures == 0 ? "all passed" : failures + " failed"));
        return failures;
    }
}
