Attribute VB_Name = "Module1"
Option Explicit
Sub Main()
End Sub
