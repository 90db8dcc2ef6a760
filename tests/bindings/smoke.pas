{ Calls a handful of exports through the generated Delphi unit against the
  POSIX library: codecs, logging, the card reader (blocking and through a
  message window) on the simulator, and Request against the host simulator.
  One line per check; the exit code is the count of failures.
    OLVEXCOMM_COM3: the reader simulator's line; OLVEX_SMOKE_HOST_PORT: the
    host simulator's loopback port. }
program smoke;

{$MODE DELPHI}

uses SysUtils, olvexcomm;

var
  Failures: Integer = 0;

procedure Check(const Name: string; Ok: Boolean; const Detail: string);
begin
  if Ok then
    WriteLn('ok   ', Name)
  else
  begin
    WriteLn('FAIL ', Name, ': ', Detail);
    Inc(Failures);
  end;
end;

var
  Data: array[0..3] of Byte = ($00, $1C, $AB, $FF);
  Hex: array[0..15] of AnsiChar;
  B64: array[0..15] of AnsiChar;
  Back: array[0..7] of Byte;
  Reply: array[0..4095] of AnsiChar;
  Answer: array[0..4095] of AnsiChar;
  Text, Body, Telegram: AnsiString;
  N, R: LongInt;
  Window: TOlvexWindow;
  Msg: TOlvexMessage;
begin
  FillChar(Hex, SizeOf(Hex), 0);
  Binary2HexFunction(@Data[0], 4, @Hex[0]);
  Text := PAnsiChar(@Hex[0]);
  Check('Binary2HexFunction', Text = '001CABFF', Text);
  FillChar(B64, SizeOf(B64), 0);
  N := EncodingBase64(@Data[0], 4, @B64[0]);
  Text := Copy(PAnsiChar(@B64[0]), 1, N);
  Check('EncodingBase64', Text = 'AByr/w==', Text);
  N := DecodingBase64(PAnsiChar(Text), Length(Text), @Back[0]);
  Check('DecodingBase64', (N = 4) and (Back[2] = $AB) and (Back[3] = $FF), IntToStr(N));

  Check('Logging', Logging(1) = 1, 'level');
  Check('ReaderLogPath', ReaderLogPath('smoke-logs') = 0, 'folder');

  Check('ReaderSerialPort', ReaderSerialPort(3, 115200) = 0, 'port');
  R := ReaderInitialization(@Reply[0], '26', '1');
  Check('ReaderInitialization', R = 48, IntToStr(R));

  Window := OlvexCreateWindow;
  R := ReaderAsyncOpen(Window);
  Check('ReaderAsyncOpen', R = 0, IntToStr(R));
  R := ReaderAsyncInitialization('26', '1');
  Check('ReaderAsyncInitialization', R = 0, IntToStr(R));
  R := OlvexGetMessage(Window, @Msg, 10000);
  Check('message OLVEX_MSG_READER_INIT',
        (R = 1) and (Msg.message = OLVEX_MSG_READER_INIT) and (Msg.wParam = 48),
        Format('got %d, message %x, wParam %d', [R, Msg.message, Msg.wParam]));
  Check('ReaderAsyncClose', ReaderAsyncClose = 0, 'close');
  OlvexDestroyWindow(Window);

  Body := #2'NA0012345678'#3;
  Telegram := Format('%.4d', [Length(Body)]) + Body;
  R := Request(@Answer[0], '127.0.0.1', StrToIntDef(GetEnvironmentVariable('OLVEX_SMOKE_HOST_PORT'), 0), 2,
               PAnsiChar(Telegram), Length(Telegram), 10, OLVEX_FLAG_PLAIN);
  if R > 0 then Text := Copy(PAnsiChar(@Answer[0]), 1, R) else Text := '';
  Check('Request', (R > 0) and (Pos('APPROVED', Text) > 0), IntToStr(R) + ' ' + Text);

  if Failures = 0 then WriteLn('pascal: all passed') else WriteLn('pascal: ', Failures, ' failed');
  Halt(Failures);
end.
