object SybConnectPropertyForm: TSybConnectPropertyForm
  Left = 192
  Top = 107
  Width = 289
  Height = 99
  Caption = 'TBTSybConnect Options'
  Color = clBtnFace
  Font.Color = clWindowText
  Font.Height = -11
  Font.Name = 'MS Sans Serif'
  Font.Style = []
  object Label1: TLabel
    Left = 10
    Top = 15
    Caption = 'Password'
  end
  object ePassword: TEdit
    Left = 65
    Top = 10
    Width = 121
    Height = 21
    PasswordChar = '*'
    TabOrder = 0
  end
  object Panel1: TPanel
    Left = 0
    Top = 47
    Width = 281
    Height = 25
    Align = alBottom
    BevelOuter = bvNone
    TabOrder = 1
    object BitBtn2: TBitBtn
      Left = 0
      Top = 0
      Width = 96
      Height = 25
      TabOrder = 0
      Kind = bkOK
    end
    object BitBtn1: TBitBtn
      Left = 100
      Top = 0
      Width = 91
      Height = 25
      TabOrder = 1
      Kind = bkCancel
    end
  end
end
